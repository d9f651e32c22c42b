import type { CreateWheelSwipeSource } from "@corvanta/app-shell/services/nativeInput";

import type { InputSubscribers } from "./inputSubscribers";
import { forwardKeyDown, forwardKeyUp } from "./keyboardForwarder";
import { createPointerForwarder } from "./pointerForwarder";

/**
 * Listens to the document for keys and pointers and feeds the subscribers.
 * Keys are taken in the capture phase, before any component can stop them.
 * Answers the function that removes every listener again.
 */
export function installDocumentListeners(
  doc: Document,
  subscribers: InputSubscribers,
  createWheelSwipeSource?: CreateWheelSwipeSource,
): () => void {
  const view = doc.defaultView;
  const pointer = createPointerForwarder(doc, subscribers, createWheelSwipeSource);
  const keyDown = (event: KeyboardEvent) => forwardKeyDown(event, subscribers);
  const capture = { capture: true } as const;

  doc.addEventListener("keydown", keyDown, capture);
  doc.addEventListener("keyup", forwardKeyUp, capture);
  doc.addEventListener("pointermove", pointer.pointerMove, capture);
  doc.addEventListener("pointerup", pointer.pointerUp, capture);
  doc.addEventListener("mousedown", pointer.mouseDown, capture);
  doc.addEventListener("auxclick", pointer.auxClick, capture);
  // Not passive: a claimed swipe must be able to cancel the scroll.
  doc.addEventListener("wheel", pointer.wheel, { capture: true, passive: false });
  view?.addEventListener("blur", pointer.blur);

  return () => {
    doc.removeEventListener("keydown", keyDown, capture);
    doc.removeEventListener("keyup", forwardKeyUp, capture);
    doc.removeEventListener("pointermove", pointer.pointerMove, capture);
    doc.removeEventListener("pointerup", pointer.pointerUp, capture);
    doc.removeEventListener("mousedown", pointer.mouseDown, capture);
    doc.removeEventListener("auxclick", pointer.auxClick, capture);
    doc.removeEventListener("wheel", pointer.wheel, capture);
    view?.removeEventListener("blur", pointer.blur);
    pointer.dispose();
  };
}
