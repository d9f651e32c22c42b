import { afterEach, describe, expect, it, vi } from "vitest";

import { installExternalLinkOpener } from "./externalLinks";

describe("external link opener", () => {
  const opened = vi.fn(() => null);
  const target = { open: opened } as unknown as Window;
  let release: () => void = () => undefined;
  afterEach(() => {
    release();
    vi.restoreAllMocks();
    opened.mockClear();
  });

  it.each([
    ["https://shop.example/deals", true],
    [" HTTP://shop.example/ ", true],
    ["mailto:a@b.example", false],
    ["about:blank", false],
    ["blob:app://localhost/1", false],
  ])("%s goes to the browser: %s", async (url, external) => {
    const invoke = vi.fn(async () => undefined);
    release = installExternalLinkOpener(target, invoke);
    const result = target.open(url, "_blank", "noopener,noreferrer");
    if (external) {
      expect(invoke).toHaveBeenCalledWith("plugin:opener|open_url", { url: url.trim() });
      expect(opened).not.toHaveBeenCalled();
      expect(() => result?.close()).not.toThrow();
    } else {
      expect(invoke).not.toHaveBeenCalled();
      expect(opened).toHaveBeenCalledWith(url, "_blank", "noopener,noreferrer");
    }
  });

  it("reports a failing opener on the console only", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => undefined);
    release = installExternalLinkOpener(target, async () => Promise.reject(new Error("no browser")));
    target.open("https://a.example/");
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(error).toHaveBeenCalledWith("[externalLinks] opening in the browser failed:", expect.any(Error));
  });
});
