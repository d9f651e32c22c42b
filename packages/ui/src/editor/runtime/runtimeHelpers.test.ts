// @vitest-environment jsdom
import { describe, expect, it } from "vitest";

import { chordOfKeyEvent } from "../protocol";
import { caretTextOffset, rangeAtTextOffset } from "./caretText";
import { stripPastedFonts } from "./pastedFonts";
import { findPlainUrls, linkPlainUrls } from "./plainUrls";
import { wordBeforeCaret } from "./wordBeforeCaret";

const element = (html: string) => {
  const div = document.createElement("div");
  div.innerHTML = html;
  return div;
};

describe("the editor runtime's helpers", () => {
  it("drops font family and size from pasted elements, keeping emphasis and colour", () => {
    const pasted = element(
      '<span style="font-family:x;font-size:30px;color:red"><b>x</b></span><font face="Comic" size="7" color="blue">y</font><i style="font-size:9pt">z</i>',
    );
    stripPastedFonts(pasted);
    expect(pasted.innerHTML).toBe(
      '<span style="color: red;"><b>x</b></span><font color="blue">y</font><i>z</i>',
    );
  });

  it.each([
    ["see https://example.test/a.", [["https://example.test/a", "https://example.test/a"]]],
    [
      "www.example.test/ and http://x.test/path/",
      [
        ["www.example.test/", "https://www.example.test/"],
        ["http://x.test/path/", "http://x.test/path/"],
      ],
    ],
    ["no links: example.test or https://", []],
    ["(https://example.test/q?a=1)", [["https://example.test/q?a=1", "https://example.test/q?a=1"]]],
  ])("finds the addresses in %j", (text, expected) => {
    expect(findPlainUrls(text).map((url) => [text.slice(url.start, url.end), url.href])).toEqual(expected);
  });

  it("links plain addresses on blur, leaving existing links alone", () => {
    const root = element('Go to www.example.test now, or <a href="https://a.test">https://a.test</a>.');
    expect(linkPlainUrls(root)).toBe(true);
    expect(root.innerHTML).toBe(
      'Go to <a href="https://www.example.test">www.example.test</a> now, or <a href="https://a.test">https://a.test</a>.',
    );
    expect(linkPlainUrls(root)).toBe(false);
  });

  it("reads the word before the caret across text nodes, stopping at a blank", () => {
    const root = element("say hel<b>lo</b>");
    const text = root.querySelector("b")?.firstChild as Text;
    const caret = document.createRange();
    caret.setStart(text, 2);
    expect(wordBeforeCaret(root, caret)?.toString()).toBe("hello");
    caret.setStart(root.firstChild as Text, 4);
    expect(wordBeforeCaret(root, caret)).toBeNull();
  });

  it.each([
    ["inside a later node", 14, "<p>Dear team,</p><p>at <b>nine</b></p>", "Dear team,at n"],
    ["at the very end", 17, "<p>Dear team,</p><p>at <b>nine</b></p>", "Dear team,at nine"],
    ["past the end of shorter text", 40, "<p>Dear</p>", "Dear"],
  ])("finds the caret again by its text offset: %s", (_, offset, html, before) => {
    const root = element(html);
    document.body.append(root);
    const caret = rangeAtTextOffset(root, offset);
    expect(caret).not.toBeNull();
    const selection = document.getSelection() as Selection;
    selection.removeAllRanges();
    selection.addRange(caret as Range);
    const head = document.createRange();
    head.setStart(root, 0);
    head.setEnd(caret?.startContainer as Node, caret?.startOffset ?? 0);
    expect(head.toString()).toBe(before);
    expect(caretTextOffset(root, selection)).toBe(before.length);
    root.remove();
  });

  it.each([
    [{ key: "Enter", ctrlKey: true }, "cmd+enter"],
    [{ key: "Enter", metaKey: true }, "cmd+enter"],
    [{ key: "S", ctrlKey: true, shiftKey: true }, "cmd+shift+s"],
    [{ key: "k", ctrlKey: true, metaKey: true, altKey: true }, "cmd+alt+ctrl+k"],
    [{ key: "Escape" }, "escape"],
  ])("names the chord of %j as %s", (event, chord) => {
    expect(
      chordOfKeyEvent({ metaKey: false, ctrlKey: false, shiftKey: false, altKey: false, ...event }),
    ).toBe(chord);
  });
});
