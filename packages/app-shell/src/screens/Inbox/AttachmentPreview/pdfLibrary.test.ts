import { expect, it } from "vitest";

import { loadPdfLibrary } from "./pdfLibrary";

it("loads the PDF library and leaves the engine's own JSON in place", async () => {
  const { parse, stringify } = JSON;
  const library = await loadPdfLibrary();
  expect(typeof library.getDocument).toBe("function");
  expect(JSON.parse).toBe(parse);
  expect(JSON.stringify).toBe(stringify);
  expect(await loadPdfLibrary()).toBe(library);
});
