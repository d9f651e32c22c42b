// @vitest-environment jsdom
import { describe, expect, it } from "vitest";

import { isDarkColor, renderComposeEditorDocument } from "./editorDocument";
import { EDITOR_SCRIPT_PATHS } from "./protocol";

const render = (initialHtml: string, backgroundColor = "#ffffff") =>
  new DOMParser().parseFromString(
    renderComposeEditorDocument({ initialHtml, backgroundColor, textColor: "#1a1a1a", linkColor: "#0a84ff" }),
    "text/html",
  );

describe("the editor frame's document", () => {
  it.each([
    ["#1c1d23", true],
    ["#ffffff", false],
    ["#818181", false],
    ["#7f7f7f", true],
    ["black", false],
  ])("treats %s as dark: %s", (color, dark) => {
    expect(isDarkColor(color)).toBe(dark);
  });

  it("asks for a dark scheme only on a dark background", () => {
    const scheme = (doc: Document) => doc.querySelector('meta[name="color-scheme"]')?.getAttribute("content");
    expect(scheme(render("", "#1c1d23"))).toBe("dark");
    expect(scheme(render("", "#ffffff"))).toBe("light only");
  });

  it("keeps the quoted mail but none of its scripts; only the three editor scripts load, in order", () => {
    const doc = render(
      '<p>Hi <b>there</b></p><script>alert(1)</script><blockquote type="cite">q<script src="x.js"></script></blockquote>',
    );
    const editor = doc.getElementById("editor");
    expect(editor?.getAttribute("contenteditable")).toBe("true");
    expect(editor?.innerHTML).toBe('<p>Hi <b>there</b></p><blockquote type="cite">q</blockquote>');
    const sources = Array.from(doc.scripts, (script) => new URL(script.src).pathname);
    expect(sources).toEqual([...EDITOR_SCRIPT_PATHS]);
    expect(Array.from(doc.scripts).every((script) => script.textContent === "")).toBe(true);
  });

  it("never lets a colour close the style element", () => {
    const doc = new DOMParser().parseFromString(
      renderComposeEditorDocument({
        initialHtml: "",
        backgroundColor: "red</style><script>alert(1)</script>",
        textColor: "#000000",
        linkColor: "#0a84ff",
      }),
      "text/html",
    );
    expect(doc.querySelectorAll("style")).toHaveLength(1);
    expect(doc.scripts).toHaveLength(EDITOR_SCRIPT_PATHS.length);
  });
});
