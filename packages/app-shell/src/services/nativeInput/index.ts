export {
  emitMouseNavGesture,
  emitRightClick,
  emitSwipeGesture,
  registerNativeInputHooks,
  useArrowKeyHandler,
  useDeleteKeyHandler,
  useKeyShortcutHandler,
  useMouseDragHandler,
  useMouseNavHandler,
  useMouseUpHandler,
  useRightClickHandler,
  useScrollWheelHandler,
} from "./nativeInput";
export { isMetaOrCtrlDown, isShiftDown, setMetaOrCtrlKeyDown, setShiftKeyDown } from "./modifierKeys";
export type * from "./types";
