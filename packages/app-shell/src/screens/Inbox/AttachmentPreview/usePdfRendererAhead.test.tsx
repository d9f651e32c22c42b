// @vitest-environment jsdom
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { startPdfRenderer } from "./pdfPages";
import { usePdfRendererAhead } from "./usePdfRendererAhead";

vi.mock("./pdfPages", () => ({ startPdfRenderer: vi.fn() }));

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

function Card({ types }: { types: string[] }) {
  usePdfRendererAhead(types);
  return null;
}

let root: Root;
let idle: Map<number, () => void>;

beforeEach(() => {
  root = createRoot(document.createElement("div"));
  idle = new Map();
  let next = 0;
  vi.stubGlobal("requestIdleCallback", (run: () => void) => {
    idle.set(++next, run);
    return next;
  });
  vi.stubGlobal("cancelIdleCallback", (handle: number) => idle.delete(handle));
  vi.mocked(startPdfRenderer).mockClear();
});
afterEach(() => {
  act(() => root.unmount());
  vi.unstubAllGlobals();
});

const show = (types: string[]) => act(() => root.render(<Card types={types} />));
const runIdle = () => {
  for (const run of idle.values()) run();
  idle.clear();
};

describe("starting the PDF renderer ahead", () => {
  it("starts it at the next idle moment once a shown message carries a PDF, not before", () => {
    show(["image/png", "Application/PDF "]);
    expect(startPdfRenderer).not.toHaveBeenCalled();
    runIdle();
    expect(startPdfRenderer).toHaveBeenCalledOnce();
  });

  it("starts nothing for a message without a PDF", () => {
    show(["image/png", "text/plain"]);
    runIdle();
    expect(startPdfRenderer).not.toHaveBeenCalled();
  });

  it("starts nothing when the message is gone before the page is idle", () => {
    show(["application/pdf"]);
    show(["text/plain"]);
    runIdle();
    expect(startPdfRenderer).not.toHaveBeenCalled();
  });
});
