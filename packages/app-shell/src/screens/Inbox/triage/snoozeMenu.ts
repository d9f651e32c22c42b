import { buildSnoozePresets, snoozeMenuLabel } from "@corvanta/core/utils/snoozePresets";

import type { InboxState } from "../../../stores/inbox/inboxState";
import type { ContextMenuItem } from "../../../stores/inbox/uiTypes";
import type { EmailActionRef } from "./messageTargets";
import { groupBy } from "@corvanta/core/utils/groupBy";

/**
 * The "Snooze…" choices for the user's wake times: a preset that applies now
 * shows its wake time and snoozes every target, one call per account; one that
 * does not apply is shown disabled.
 */
export function snoozeMenuItems(
  state: Pick<InboxState, "snoozeTimes" | "snoozeEmails">,
  refs: readonly EmailActionRef[],
  now: Date = new Date(),
): ContextMenuItem[] {
  return buildSnoozePresets(state.snoozeTimes).map((preset) => {
    const wake = preset.resolve(now);
    if (!wake) return { label: preset.label, disabled: true, onSelect: () => undefined };
    return {
      label: snoozeMenuLabel(preset, wake, now),
      onSelect: () => {
        const byAccount = groupBy(
          refs,
          (ref) => ref.accountId,
          (ref) => ref.emailId,
        );
        for (const [accountId, ids] of byAccount) {
          state
            .snoozeEmails(ids, wake, accountId)
            .catch((error: unknown) => console.warn("[inbox-shell] snoozing failed:", error));
        }
      },
    };
  });
}
