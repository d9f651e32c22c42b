import type {
  ArrowDirection,
  KeyShortcutHandler,
  MouseNavDirection,
  ScrollWheelEvent,
  ShortcutEvent,
} from "@corvanta/app-shell/services/nativeInput";

import { SubscriberList } from "./subscriberList";

/** Who listens to each kind of input the document delivers. */
export interface InputSubscribers {
  arrowKey: SubscriberList<[direction: ArrowDirection, shift: boolean]>;
  keyShortcut: SubscriberList<[event: ShortcutEvent], ReturnType<KeyShortcutHandler>>;
  deleteKey: SubscriberList<[]>;
  mouseDrag: SubscriberList<[x: number, y: number]>;
  mouseUp: SubscriberList<[x: number, y: number]>;
  mouseNav: SubscriberList<[direction: MouseNavDirection]>;
  swipe: SubscriberList<[event: ScrollWheelEvent]>;
}

export function createInputSubscribers(): InputSubscribers {
  return {
    arrowKey: new SubscriberList(),
    keyShortcut: new SubscriberList(),
    deleteKey: new SubscriberList(),
    mouseDrag: new SubscriberList(),
    mouseUp: new SubscriberList(),
    mouseNav: new SubscriberList(),
    swipe: new SubscriberList(),
  };
}
