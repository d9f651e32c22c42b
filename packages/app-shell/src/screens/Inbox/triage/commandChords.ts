import { displayBinding } from "../../../shortcuts/bindings";
import { getCommand } from "../../../shortcuts/commands";
import { resolveEffectiveBindings } from "../../../shortcuts/shortcutPresets";
import type { InboxState } from "../../../stores/inbox/inboxState";

/** The printed first effective chord of a command, or null when it has none. */
export function commandChord(
  state: Pick<InboxState, "shortcutPreset" | "shortcutOverrides">,
  id: string,
): string | null {
  const command = getCommand(id);
  const first = command
    ? resolveEffectiveBindings(command, state.shortcutPreset, state.shortcutOverrides)[0]
    : undefined;
  return first ? displayBinding(first) : null;
}
