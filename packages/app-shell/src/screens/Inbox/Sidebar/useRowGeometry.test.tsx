// @vitest-environment jsdom
import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { reactRootPerTest } from "@corvanta/ui/testing/reactRoot";

import { useRowGeometry } from "./useRowGeometry";

/** Stands in for the browser's observer: boxes are delivered when the test says. */
class ManualIntersectionObserver {
  static live: ManualIntersectionObserver[] = [];
  private targets: Element[] = [];
  constructor(private readonly callback: IntersectionObserverCallback) {
    ManualIntersectionObserver.live.push(this);
  }
  observe(target: Element) {
    this.targets.push(target);
  }
  disconnect() {
    this.targets = [];
    ManualIntersectionObserver.live = ManualIntersectionObserver.live.filter((o) => o !== this);
  }
  /** Delivers `box` to every observer still watching, as a layout pass would. */
  static deliver(box: DOMRect) {
    for (const observer of [...ManualIntersectionObserver.live]) {
      const entries = observer.targets.map((target) => ({ target, boundingClientRect: box }));
      if (entries.length > 0)
        observer.callback(entries as unknown as IntersectionObserverEntry[], observer as never);
    }
  }
}

const measured = new DOMRect(0, 100, 200, 28);
const laidOut = new DOMRect(0, 40, 200, 28);

const dom = reactRootPerTest();
const report = vi.fn<(box: DOMRect) => void>();
const release = vi.fn();
let readBox: ReturnType<typeof vi.spyOn>;

function Row({ version }: { version: number }) {
  const row = useRowGeometry<HTMLDivElement>(report, release, version);
  return <div ref={row}>row</div>;
}
const render = (version: number) => act(() => dom.root.render(<Row version={version} />));

beforeEach(() => {
  report.mockReset();
  release.mockReset();
  readBox = vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockReturnValue(measured);
});
afterEach(() => {
  readBox.mockRestore();
  vi.unstubAllGlobals();
  ManualIntersectionObserver.live = [];
});

describe("useRowGeometry with an intersection observer", () => {
  beforeEach(() => vi.stubGlobal("IntersectionObserver", ManualIntersectionObserver));

  it("takes the first box from the next layout pass instead of forcing one in the commit", () => {
    render(0);
    expect(readBox).not.toHaveBeenCalled();
    expect(report).not.toHaveBeenCalled();
    ManualIntersectionObserver.deliver(laidOut);
    expect(report.mock.calls).toEqual([[laidOut]]);
    expect(ManualIntersectionObserver.live).toHaveLength(0);
  });

  it.each([
    ["before the first box arrived", false],
    ["after the first box arrived", true],
  ])("measures at once when the version moves %s, and never reports a stale box after", (_, arrived) => {
    render(0);
    if (arrived) ManualIntersectionObserver.deliver(laidOut);
    render(1);
    ManualIntersectionObserver.deliver(laidOut);
    expect(report.mock.calls).toEqual(arrived ? [[laidOut], [measured]] : [[measured]]);
  });

  it("releases on unmount and ignores a box that arrives afterwards", () => {
    render(0);
    act(() => dom.root.render(null));
    ManualIntersectionObserver.deliver(laidOut);
    expect(release).toHaveBeenCalledTimes(1);
    expect(report).not.toHaveBeenCalled();
  });
});

describe("useRowGeometry without an intersection observer", () => {
  it("measures in the commit", () => {
    vi.stubGlobal("IntersectionObserver", undefined);
    render(0);
    expect(report.mock.calls).toEqual([[measured]]);
  });
});
