import { act } from "react";

import { INJECT_KEY, type EditorToPageMessage, type PageToEditorMessage } from "../editor/protocol";

/**
 * Stands in for the compose editor frame's scripts, which a test document
 * cannot run: it records what the page sends the frame and answers as the
 * editor would, from the frame's own window, so the page's source check holds.
 */
export interface FakeEditorFrame {
  /** What the page posted to the frame, parsed. */
  readonly received: PageToEditorMessage[];
  /** The body the fake editor holds; a flush reports it. */
  html: string;
  plain: string;
  /** Posts a message from the frame to the page, as the runtime does. */
  say(message: EditorToPageMessage): void;
  /** The user typed: the body changes and the frame reports it after its debounce. */
  type(html: string, plain: string, report?: boolean): void;
}

export function fakeEditorFrame(
  container: ParentNode,
  options: { answerFlushes?: boolean } = {},
): FakeEditorFrame {
  const iframe = container.querySelector<HTMLIFrameElement>('iframe[title="compose-editor"]');
  const frameWindow = iframe?.contentWindow;
  if (!frameWindow) throw new Error("no compose editor frame");
  const fake: FakeEditorFrame = {
    received: [],
    html: "",
    plain: "",
    say(message) {
      act(() => {
        window.dispatchEvent(
          new MessageEvent("message", { data: JSON.stringify(message), source: frameWindow }),
        );
      });
    },
    type(html, plain, report = true) {
      fake.html = html;
      fake.plain = plain;
      if (report) fake.say({ type: "change", html, plain });
    },
  };
  frameWindow.postMessage = ((data: unknown) => {
    const text = (data as Record<string, unknown> | null)?.[INJECT_KEY];
    if (typeof text !== "string") return;
    const message = JSON.parse(text) as PageToEditorMessage;
    fake.received.push(message);
    if (message.type === "flush" && options.answerFlushes !== false) {
      // Answered on a later turn, as a real frame's reply arrives.
      setTimeout(() =>
        fake.say({ type: "change", html: fake.html, plain: fake.plain, flushId: message.reqId }),
      );
    }
  }) as Window["postMessage"];
  return fake;
}
