// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";

// DOMPurify that cannot be built here: the display sanitiser falls back.
vi.mock("dompurify", () => ({
  default: () => {
    throw new Error("no DOM");
  },
}));
const allowList = vi.hoisted(() => ({ broken: false }));
vi.mock("sanitize-html", async (original) => {
  const real = (await original<{ default: (html: string, options: object) => string }>()).default;
  return {
    default: (html: string, options: object) => {
      if (allowList.broken) throw new Error("broken");
      return real(html, options);
    },
  };
});

const { sanitizeHtml } = await import("./sanitizeHtml");

describe("display sanitiser without DOMPurify", () => {
  afterEach(() => {
    allowList.broken = false;
    vi.restoreAllMocks();
  });

  it("falls back to the allow-list sanitiser with the same rules and the final script cut", () => {
    const out = sanitizeHtml('<img src="https://t.example/a.png" onerror="x"><form><input></form><p>k</p>', {
      blockRemoteContent: true,
    });
    expect(out.html).toContain('data-original-src="https://t.example/a.png"');
    expect(out.html).not.toMatch(/onerror|<form|<input/);
    expect(out.html).toContain("<span></span>");
    expect(out.stripped.eventHandlers).toBe(1);
  });

  it("gives an empty fragment and says so when neither sanitiser runs", () => {
    allowList.broken = true;
    const error = vi.spyOn(console, "error").mockImplementation(() => undefined);
    expect(sanitizeHtml("<p>x</p>", { blockRemoteContent: true }).html).toBe("");
    expect(error).toHaveBeenCalledWith("[htmlSanitize] no sanitizer available — returning empty HTML");
  });
});
