import { describe, expect, it } from "vitest";

import { whittleBody } from "./whittleBody";

describe("whittleBody", () => {
  it.each([
    ["empty input", "", ""],
    [
      "thanks above an attribution and quoted lines",
      "Thanks!\n\nOn Mon, 5 Jan 2026, Ann <ann@example.org> wrote:\n> the plan\n> is fine",
      "Thanks!",
    ],
    ["only quoted lines survive whole", "> one\n> two", "> one\n> two"],
    ["a signature delimiter and a name survive whole", "-- \nAnn", "-- \nAnn"],
    ["the signature and all after it go", "Hello\n--\nAnn\nACME", "Hello"],
    ["an em-dash starts a signature", "Hello\n—\nAnn", "Hello"],
    ["CR LF and CR become LF", "One\r\nTwo\rThree", "One\nTwo\nThree"],
    ["one blank line between quoted lines is bridged", "Hi\n> a\n\n> b\nBye", "Hi\nBye"],
    ["two blank lines end a quoted region", "Hi\n> a\n\n\nkept\n> b", "Hi\n\nkept"],
    ["an attribution two blank lines above", "Ok\nAnn wrote :\n\n\n> x", "Ok"],
    ["an attribution three blank lines above stays", "Ok\nAnn wrote:\n\n\n\n> x", "Ok\nAnn wrote:"],
    ["a forwarded-message rule", "See below\n----- Forwarded message -----\n> x", "See below"],
    ["begin forwarded message", "FYI\nBegin forwarded message:\n> x", "FYI"],
    ["header-like lines above a quote", "Yes\n\nFrom: Ann\nSent: Monday\n\n> x", "Yes"],
    ["a single header-like line stays", "Yes\nSubject: plan\n> x", "Yes\nSubject: plan"],
    ["runs of blank lines become one", "a\n\n\n\nb", "a\n\nb"],
  ])("%s", (_, input, expected) => {
    expect(whittleBody(input).stripped).toBe(expected);
  });

  it("counts what it removed", () => {
    const result = whittleBody("Hi\nOn Monday Ann wrote:\n> a\n>\n> b\n-- \nAnn\nACME");
    expect(result.removed).toEqual({ quotedLines: 3, signatureLines: 3, leadInLines: 1 });
  });

  it.each([
    ["cut back to the last space", "Hello wonderful world", 10, "Hello…"],
    ["no space to cut back to", "Supercalifragilistic", 5, "Super…"],
    ["short enough", "Hello", 10, "Hello"],
  ])("maxLength: %s", (_, input, maxLength, expected) => {
    expect(whittleBody(input, { maxLength }).stripped).toBe(expected);
  });
});
