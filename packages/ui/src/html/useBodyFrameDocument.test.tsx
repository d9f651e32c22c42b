// @vitest-environment jsdom
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { sanitizeHtml } from "./sanitizeHtml";
import { type FrameDocumentInputs, useBodyFrameDocument } from "./useBodyFrameDocument";

// The real sanitiser, counted.
vi.mock("./sanitizeHtml", async (original) => {
  const real = await original<{ sanitizeHtml: typeof sanitizeHtml }>();
  return { ...real, sanitizeHtml: vi.fn(real.sanitizeHtml) };
});

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const base: FrameDocumentInputs = {
  resolvedHtml: '<p onclick="x()">Hello</p><img src="https://cdn.shop.example/hero.png">',
  decisionKnown: true,
  remoteAllowed: false,
  cardWidth: 640,
  darkMode: false,
  subject: "Sale",
  messageFont: "system",
};

let container: HTMLDivElement;
let root: Root;
let documents: (string | null)[];

function Probe(props: { inputs: FrameDocumentInputs }) {
  documents.push(useBodyFrameDocument(props.inputs));
  return null;
}

const render = (inputs: FrameDocumentInputs) => act(() => root.render(<Probe inputs={inputs} />));

beforeEach(() => {
  container = document.createElement("div");
  root = createRoot(container);
  documents = [];
  vi.mocked(sanitizeHtml).mockClear();
});
afterEach(() => act(() => root.unmount()));

describe("the frame document", () => {
  it.each<[string, Partial<FrameDocumentInputs>, number]>([
    ["a new card width", { cardWidth: 700 }, 1],
    ["the dark theme", { darkMode: true }, 1],
    ["another font", { messageFont: "serif" }, 1],
    ["a forward's subject", { subject: "Fwd: Sale" }, 1],
    ["remote content allowed", { remoteAllowed: true }, 2],
    ["another body", { resolvedHtml: "<p>Other</p>" }, 2],
  ])(
    "after %s is wrapped anew, sanitised again only for a new body or decision",
    async (name, change, runs) => {
      // A body of its own: bodies sanitised lately are kept across renders.
      const shown = { ...base, resolvedHtml: `${base.resolvedHtml}<p>${name}</p>` };
      await render(shown);
      await render({ ...shown, ...change });
      expect(sanitizeHtml).toHaveBeenCalledTimes(runs);
      const [first, second] = documents;
      expect(second).not.toBe(first);
      expect(second).not.toContain("onclick");
    },
  );

  it("sanitises a body shown again, after another, only once", async () => {
    const first = { ...base, resolvedHtml: "<p>First of two</p>" };
    const second = { ...base, resolvedHtml: "<p>Second of two</p>" };
    await render(first);
    await render(second);
    // The same text read again from the store is another string.
    await render({ ...first, resolvedHtml: ["<p>First", "of two</p>"].join(" ") });
    expect(sanitizeHtml).toHaveBeenCalledTimes(2);
    expect(documents[2]).toBe(documents[0]);
  });

  it("is none until the decision is known or while the body is empty", async () => {
    await render({ ...base, decisionKnown: false });
    await render({ ...base, resolvedHtml: "" });
    await render({ ...base, resolvedHtml: null });
    expect(documents).toEqual([null, null, null]);
    expect(sanitizeHtml).not.toHaveBeenCalled();
  });
});
