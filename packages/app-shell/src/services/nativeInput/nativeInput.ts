import { quietSlot } from "@corvanta/core/platform/serviceRegistry";

import { createEmitStack, useEmitSubscriber } from "./programmaticInput";
import type {
  ArrowKeyHandler,
  KeyShortcutHandler,
  MouseNavDirection,
  MouseNavHandler,
  NativeInputHooks,
  PointHandler,
  ScrollWheelEvent,
  ScrollWheelHandler,
} from "./types";

const noHook = (): void => undefined;

/** Where no platform feeds input: every hook subscribes to nothing. */
const inertHooks: NativeInputHooks = {
  useRightClickHandler: noHook,
  useMouseDragHandler: noHook,
  useMouseUpHandler: noHook,
  useDeleteKeyHandler: noHook,
  useArrowKeyHandler: noHook,
  useKeyShortcutHandler: noHook,
  useScrollWheelHandler: noHook,
  useMouseNavHandler: noHook,
};

// Registered at start-up before anything renders and never swapped later: a
// component captures the implementation at its first render, and another
// implementation would change the component's sequence of hooks.
const slot = quietSlot<NativeInputHooks>("registerNativeInputHooks", inertHooks);

export const registerNativeInputHooks = slot.register;

const rightClicks = createEmitStack<[x: number, y: number]>();
const swipes = createEmitStack<[event: ScrollWheelEvent]>();
const mouseNavs = createEmitStack<[direction: MouseNavDirection]>();

/** A right click where no native source exists, in window coordinates. */
export function emitRightClick(x: number, y: number): void {
  rightClicks.emit(x, y);
}

/** A swipe over a list row from touch. */
export function emitSwipeGesture(event: ScrollWheelEvent): void {
  swipes.emit(event);
}

/** Back or Forward pressed inside the message-body frame, which the top document never sees. */
export function emitMouseNavGesture(direction: MouseNavDirection): void {
  mouseNavs.emit(direction);
}

export function useRightClickHandler(handler: PointHandler): void {
  slot.get().useRightClickHandler(handler);
  useEmitSubscriber(rightClicks, handler);
}

export function useMouseDragHandler(handler: PointHandler): void {
  slot.get().useMouseDragHandler(handler);
}

export function useMouseUpHandler(handler: PointHandler): void {
  slot.get().useMouseUpHandler(handler);
}

export function useDeleteKeyHandler(handler: () => void): void {
  slot.get().useDeleteKeyHandler(handler);
}

export function useArrowKeyHandler(handler: ArrowKeyHandler): void {
  slot.get().useArrowKeyHandler(handler);
}

export function useKeyShortcutHandler(handler: KeyShortcutHandler): void {
  slot.get().useKeyShortcutHandler(handler);
}

export function useScrollWheelHandler(handler: ScrollWheelHandler): void {
  slot.get().useScrollWheelHandler(handler);
  useEmitSubscriber(swipes, handler);
}

export function useMouseNavHandler(handler: MouseNavHandler): void {
  slot.get().useMouseNavHandler(handler);
  useEmitSubscriber(mouseNavs, handler);
}
