import { registerShellSlot } from "../../shells/shellSlots";
import { AddAccountOverlay } from "./AddAccountOverlay";

/** Installs the add-account overlay into the inbox shell. */
export function registerAddAccountOverlay(): void {
  registerShellSlot("addAccount", AddAccountOverlay);
}
