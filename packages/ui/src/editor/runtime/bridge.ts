// The editor frame's only way out: messages to and from the parent window.
// The frame has an opaque origin and no host bridge, so this is all it can say.
import { INJECT_KEY } from "../protocol";

interface FrameGlobals {
  corvantaEditorBridge?: { postMessage(message: object): void };
  __corvantaDispatch?: (text: string) => void;
}

const frameGlobals = window as unknown as FrameGlobals;
const parentWindow = window.parent;

// Messages go as objects: a change carries the whole body twice (markup and
// text), which as JSON would be encoded here and parsed again by the page.
frameGlobals.corvantaEditorBridge = {
  postMessage: (message) => parentWindow.postMessage(message, "*"),
};

window.addEventListener("message", (event) => {
  if (event.source !== parentWindow) return;
  const data: unknown = event.data;
  if (data === null || typeof data !== "object") return;
  const text = (data as Record<string, unknown>)[INJECT_KEY];
  if (typeof text === "string") frameGlobals.__corvantaDispatch?.(text);
});
