// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it } from "vitest";

import { installRecordingHost } from "../testing/recordingHost";

import { installWindowDragRegion } from "./windowDragRegion";

let calls: string[];
let uninstall: () => void;

beforeEach(() => {
  ({ calls } = installRecordingHost());
  document.body.innerHTML = `
    <header data-corvanta-drag-region>
      <span id="title">Inbox</span>
      <div data-corvanta-drag-region="false"><button id="search"><i id="icon"></i></button></div>
      <div data-corvanta-drag-region="true"><span id="nested">again a region</span></div>
    </header>
    <main id="outside"></main>`;
  uninstall = installWindowDragRegion(document);
});

afterEach(() => {
  uninstall();
  document.body.innerHTML = "";
});

async function press(id: string, init: MouseEventInit): Promise<string[]> {
  document
    .getElementById(id)
    ?.dispatchEvent(new MouseEvent("mousedown", { bubbles: true, cancelable: true, ...init }));
  await new Promise((resolve) => setTimeout(resolve, 0));
  return calls;
}

describe("the window's drag regions", () => {
  it.each<[string, string, MouseEventInit, string[]]>([
    [
      "a press in a region moves the window",
      "title",
      { button: 0, detail: 1 },
      ["plugin:window|start_dragging"],
    ],
    [
      "a double press toggles maximisation",
      "title",
      { button: 0, detail: 2 },
      ["plugin:window|toggle_maximize"],
    ],
    ["an opted-out control keeps its clicks", "icon", { button: 0, detail: 1 }, []],
    [
      "a region inside an opted-out one counts again",
      "nested",
      { button: 0, detail: 1 },
      ["plugin:window|start_dragging"],
    ],
    ["the secondary button does not move it", "title", { button: 2, detail: 1 }, []],
    ["outside any region nothing happens", "outside", { button: 0, detail: 1 }, []],
  ])("%s", async (_case, id, init, expected) => {
    expect(await press(id, init)).toEqual(expected);
  });

  it("stops when uninstalled", async () => {
    uninstall();
    expect(await press("title", { button: 0, detail: 1 })).toEqual([]);
  });
});
