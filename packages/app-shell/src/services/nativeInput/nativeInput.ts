import { quietSlot } from "@corvanta/core/platform/serviceRegistry";

import type {
  ArrowKeyHandler,
  KeyShortcutHandler,
  MouseNavHandler,
  NativeInputHooks,
  PointHandler,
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

export function useRightClickHandler(handler: PointHandler): void {
  slot.get().useRightClickHandler(handler);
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
}

export function useMouseNavHandler(handler: MouseNavHandler): void {
  slot.get().useMouseNavHandler(handler);
}
