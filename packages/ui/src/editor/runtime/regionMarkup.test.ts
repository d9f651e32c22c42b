// @vitest-environment jsdom
import { afterEach, describe, expect, it } from "vitest";

import { keepRegionMarkup } from "./regionMarkup";

const nativeInnerHtml = Object.getOwnPropertyDescriptor(Element.prototype, "innerHTML")?.get;
const serialized = (element: Element) => nativeInnerHtml?.call(element) as string;

const START =
  "<div>Typing <b>line</b></div><!-- note --><div>On Monday, Bob wrote:</div>a &amp; b&nbsp;&lt;c&gt;" +
  '<blockquote type="cite"><p id="p1">First <i>quoted</i> line</p><p id="p2">Second</p></blockquote>';

// Applied after a read, so the markup of every child is kept; an edit may finish later.
type Edit = (region: HTMLElement) => void | Promise<void>;

const EDITS: [string, Edit][] = [
  ["text typed deep inside a child", (r) => (r.querySelector("b")?.firstChild as Text).appendData(" more")],
  ["an attribute set inside the quote", (r) => r.querySelector("#p2")?.setAttribute("style", "color: red")],
  ["a child appended", (r) => r.append(Object.assign(document.createElement("p"), { textContent: "new" }))],
  ["a child removed", (r) => r.firstElementChild?.remove()],
  ["a text child changed", (r) => (r.childNodes[3] as Text).appendData(" > d")],
  ["a comment changed", (r) => ((r.childNodes[1] as Comment).data = " other ")],
  [
    "a child removed, changed while detached, and put back",
    (r) => {
      const quote = r.querySelector("blockquote");
      if (!quote) return;
      quote.remove();
      // Past the observer's hold on the removed node: its change is never reported.
      return new Promise<void>((settle) =>
        setTimeout(() => {
          quote.querySelector("#p1")?.replaceChildren("Rewritten");
          r.append(quote);
          settle();
        }, 0),
      );
    },
  ],
  [
    "a template's content changed",
    (r) => {
      const holder = document.createElement("div");
      holder.innerHTML = "<template><span>a</span></template>";
      r.append(holder);
      void r.innerHTML;
      holder.querySelector("template")?.content.firstElementChild?.append("b");
    },
  ],
];

describe("the editor region's kept markup", () => {
  let stop: (() => void) | undefined;
  afterEach(() => stop?.());

  it.each(EDITS)("reads as the region's own markup after %s", async (_name, edit) => {
    const region = document.createElement("div");
    document.body.append(region);
    region.innerHTML = START;
    stop = keepRegionMarkup(region);
    expect(region.innerHTML).toBe(serialized(region));
    await edit(region);
    await new Promise((settle) => setTimeout(settle, 0));
    expect(region.innerHTML).toBe(serialized(region));
    region.remove();
  });

  it("writes through, and reads as its own again once stopped", () => {
    const region = document.createElement("div");
    region.innerHTML = START;
    const release = keepRegionMarkup(region);
    expect(region.innerHTML).toBe(START);
    region.innerHTML = "<p>replaced</p>";
    expect(region.innerHTML).toBe("<p>replaced</p>");
    release();
    expect(Object.getOwnPropertyDescriptor(region, "innerHTML")).toBeUndefined();
    region.querySelector("p")?.append("!");
    expect(region.innerHTML).toBe("<p>replaced!</p>");
  });
});
