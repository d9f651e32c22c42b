import { registerShellSlot } from "../../../shells/shellSlots";
import { OutboxScreen } from "./OutboxScreen";

/** Installs the outbox screen; the sidebar shows its Outbox row from then on. */
export function registerOutboxScreen(): void {
  registerShellSlot("outbox", OutboxScreen);
}
