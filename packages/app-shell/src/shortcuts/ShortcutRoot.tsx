import {
  isShiftDown,
  useArrowKeyHandler,
  useDeleteKeyHandler,
  useKeyShortcutHandler,
  type ShortcutEvent,
} from "../services/nativeInput";
import { dispatch } from "./dispatcher";

/** The forwarder sends the space bar as " "; bindings name it "space". */
function bindingKey(key: string): string {
  return key === " " ? "space" : key.toLowerCase();
}

/** Feeds the platform's key events into the shortcut dispatcher. Renders nothing. */
export function ShortcutRoot() {
  useKeyShortcutHandler((event: ShortcutEvent) =>
    dispatch(
      {
        key: bindingKey(event.key),
        cmd: event.cmd,
        shift: event.shift,
        alt: event.alt ?? false,
        ctrl: event.ctrl ?? false,
      },
      event.editable === true,
    ),
  );
  useDeleteKeyHandler(() => void dispatch({ key: "backspace" }));
  useArrowKeyHandler((direction, shift) => void dispatch({ key: direction, shift: shift ?? isShiftDown() }));
  return null;
}
