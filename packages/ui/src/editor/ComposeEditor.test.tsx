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

  it("loads ahead parked, opens each draft in the same frame, and parks again without reporting", async () => {
    const onReady = vi.fn();
    const onChange = vi.fn();
    const render = (draft: { key: number; html: string } | null) =>
      act(() =>
        dom.root.render(
          <ComposeEditor
            parked={draft === null}
            draftKey={draft?.key}
            initialHtml={draft?.html ?? ""}
            onReady={onReady}
            onChange={onChange}
          />,
        ),
      );
    render(null);
    const frame = dom.container.querySelector("iframe");
    expect(frameDocument()).toContain('contenteditable="false" data-parked');
    const fake = fakeEditorFrame(dom.container);
    fake.say({ type: "ready" });
    expect(onReady).not.toHaveBeenCalled();
    // A parked frame is no open draft: code outside the pane waits for nothing.
    await flushComposeEditor();
    expect(fake.received.some((message) => message.type === "flush")).toBe(false);

    render({ key: 1, html: "<p>first</p>" });
    expect(dom.container.querySelector("iframe")).toBe(frame);
    expect(fake.received.at(-1)).toEqual({ type: "load", html: "<p>first</p>" });
    fake.say({ type: "ready" });
    expect(onReady).toHaveBeenCalledTimes(1);
    fake.type("<p>first typed</p>", "first typed");
    expect(onChange).toHaveBeenLastCalledWith("<p>first typed</p>", "first typed");

    render(null);
    expect(fake.received.at(-1)).toEqual({ type: "park" });
    fake.type("<p></p>", "");
    render({ key: 2, html: "<p>second</p>" });
    expect(dom.container.querySelector("iframe")).toBe(frame);
    expect(fake.received.at(-1)).toEqual({ type: "load", html: "<p>second</p>" });
    expect(onChange).toHaveBeenCalledTimes(1);
  });

  it("builds a new frame for a draft that opens while the parked one still loads", () => {
    const render = (key: number | undefined, html: string) =>
      act(() =>
        dom.root.render(<ComposeEditor parked={key === undefined} draftKey={key} initialHtml={html} />),
      );
    render(undefined, "");
    const loading = dom.container.querySelector("iframe");
    render(7, "<p>reply</p>");
    expect(dom.container.querySelector("iframe")).not.toBe(loading);
    expect(frameDocument()).toContain('<div id="editor" contenteditable="true"><p>reply</p></div>');
  });
});
