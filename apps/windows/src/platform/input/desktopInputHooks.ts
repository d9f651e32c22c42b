import { useEffect, useRef } from "react";

import type { CreateWheelSwipeSource, NativeInputHooks } from "@corvanta/app-shell/services/nativeInput";

import { installDocumentListeners } from "./documentListeners";
import { createInputSubscribers } from "./inputSubscribers";
import type { SubscriberList } from "./subscriberList";

export interface DesktopInput {
  hooks: NativeInputHooks;
  /** Removes the document listeners, if they were installed. */
  dispose(): void;
}

/**
 * The desktop's input hooks, fed from `doc`'s events. The listeners are
 * installed once, when the first component subscribes.
 */
export function createDesktopInput(
  doc: Document,
  options: { createWheelSwipeSource?: CreateWheelSwipeSource } = {},
): DesktopInput {
  const subscribers = createInputSubscribers();
  let removeListeners: (() => void) | undefined;

  function useSubscriber<Args extends unknown[], Result>(
    list: SubscriberList<Args, Result>,
    handler: (...args: Args) => Result,
  ): void {
    const latest = useRef(handler);
    useEffect(() => {
      latest.current = handler;
    });
    useEffect(() => {
      removeListeners ??= installDocumentListeners(doc, subscribers, options.createWheelSwipeSource);
      return list.add((...args) => latest.current(...args));
    }, [list]);
  }

  const hooks: NativeInputHooks = {
    // Right clicks reach components through their own context-menu events.
    useRightClickHandler: () => undefined,
    useMouseDragHandler: (handler) => useSubscriber(subscribers.mouseDrag, handler),
    useMouseUpHandler: (handler) => useSubscriber(subscribers.mouseUp, handler),
    useDeleteKeyHandler: (handler) => useSubscriber(subscribers.deleteKey, handler),
    useArrowKeyHandler: (handler) => useSubscriber(subscribers.arrowKey, handler),
    useKeyShortcutHandler: (handler) => useSubscriber(subscribers.keyShortcut, handler),
    useScrollWheelHandler: (handler) => useSubscriber(subscribers.swipe, handler),
    useMouseNavHandler: (handler) => useSubscriber(subscribers.mouseNav, handler),
  };

  return {
    hooks,
    dispose() {
      removeListeners?.();
      removeListeners = undefined;
    },
  };
}
