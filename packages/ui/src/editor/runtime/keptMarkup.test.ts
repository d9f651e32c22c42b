// @vitest-environment jsdom
import { createModelFromHtml } from "roosterjs-content-model-core";
import { contentModelToDom, createModelToDomContext } from "roosterjs-content-model-dom";
import { describe, expect, it } from "vitest";

import { keptMarkupFromDom, keptMarkupToDom } from "./keptMarkup";

/** The HTML after a trip through the editor's content model, as the editor writes it back. */
function throughModel(html: string): string {
  const model = createModelFromHtml(html, keptMarkupFromDom);
  const region = document.createElement("div");
  contentModelToDom(document, region, model, createModelToDomContext(undefined, keptMarkupToDom));
  return region.innerHTML;
}

describe("markup the editor keeps", () => {
  it("keeps a reply's quote markers and the citation through the content model", () => {
    const html = throughModel(
      '<p><br></p><p class="corvanta-quote-spacer"><br></p>' +
        '<p class="corvanta-attribution">On 16/12/2026, Bob wrote:</p>' +
        '<blockquote type="cite"><p>Here is the <b>plan</b>.</p></blockquote>',
    );
    expect(html).toMatch(/<p class="corvanta-quote-spacer"><br><\/p>/);
    expect(html).toMatch(/<p class="corvanta-attribution">On 16\/12\/2026, Bob wrote:<\/p>/);
    expect(html).toMatch(/<blockquote[^>]* type="cite"[^>]*>[\s\S]*Here is the <b>plan<\/b>/);
    // The quote's class does not spread to the paragraphs inside it.
    expect(html).not.toMatch(/<blockquote[\s\S]*class="corvanta/);
  });

  it.each([
    ["a class outside the application's namespace", '<p class="MsoNormal">x</p>', /class=/],
    ["a blockquote of another type", '<blockquote type="other"><p>x</p></blockquote>', /type=/],
    ["a type on a paragraph", '<p type="cite">x</p>', /type=/],
  ])("drops %s", (_case, source, absent) => {
    expect(throughModel(source)).not.toMatch(absent);
  });
});
