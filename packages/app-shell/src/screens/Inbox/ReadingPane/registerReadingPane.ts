import { registerShellSlot } from "../../../shells/shellSlots";
import { ReadingPane } from "./ReadingPane";

/** Puts the reading pane into the inbox shell. */
export function registerReadingPane(): void {
  registerShellSlot("readingPane", ReadingPane);
}
