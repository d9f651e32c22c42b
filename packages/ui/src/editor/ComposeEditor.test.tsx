// @vitest-environment jsdom
import { act, createRef } from "react";
import { describe, expect, it, vi } from "vitest";

import { fakeEditorFrame } from "../testing/editorFrame";
import { reactRootPerTest } from "../testing/reactRoot";
import { ComposeEditor, type ComposeEditorHandle } from "./ComposeEditor";
import { flushComposeEditor } from "./flushRegistry";

const dom = reactRootPerTest();
const frameDocument = () => dom.container.querySelector("iframe")?.getAttribute("srcdoc") ?? "";

describe("ComposeEditor", () => {
  it("names and sandboxes its frame, and forwards the chords it is given once ready", () => {
    act(() => dom.root.render(<ComposeEditor initialHtml="<p>Hi</p>" keyChords={["cmd+enter", "escape"]} />));
    const frame = dom.container.querySelector("iframe");
    expect(frame?.getAttribute("title")).toBe("compose-editor");
    expect(frame?.getAttribute("sandbox")).toBe(
      "allow-scripts allow-popups allow-popups-to-escape-sandbox allow-forms",
    );
    const fake = fakeEditorFrame(dom.container);
    fake.say({ type: "ready" });
    expect(fake.received).toEqual([{ type: "setChords", chords: ["cmd+enter", "escape"] }]);
  });

  it("keeps what was typed when new colours rebuild the frame", async () => {
    const onChange = vi.fn();
    const render = (backgroundColor: string) =>
      act(() =>
        dom.root.render(
          <ComposeEditor initialHtml="<p>start</p>" backgroundColor={backgroundColor} onChange={onChange} />,
        ),
      );
    render("#ffffff");
    const fake = fakeEditorFrame(dom.container);
    fake.say({ type: "ready" });
    // Still inside the frame's debounce: never reported on its own.
    fake.type("<p>start and more</p>", "start and more", false);
    render("#1c1d23");
    await vi.waitFor(() => expect(frameDocument()).toContain('content="dark"'));
    expect(frameDocument()).toContain("<p>start and more</p>");
    expect(onChange).toHaveBeenCalledWith("<p>start and more</p>", "start and more");
  });

  it("lets code outside the pane wait for the mounted editor's body, and for nothing once it is gone", async () => {
    const editor = createRef<ComposeEditorHandle>();
    const onChange = vi.fn();
    act(() => dom.root.render(<ComposeEditor ref={editor} initialHtml="" onChange={onChange} />));
    const fake = fakeEditorFrame(dom.container);
    fake.say({ type: "ready" });
    fake.type("<p>x</p>", "x", false);
    await flushComposeEditor();
    expect(onChange).toHaveBeenCalledWith("<p>x</p>", "x");
    act(() => dom.root.render(<span />));
    await expect(flushComposeEditor()).resolves.toBeUndefined();
  });
});
