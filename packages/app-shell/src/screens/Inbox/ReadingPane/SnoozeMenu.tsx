import { snoozeMenuLabel } from "@corvanta/core/utils/snoozePresets";

import { ActionMenuRow } from "../../../components";
import { useSnoozePresets } from "../../../hooks/useSnoozePresets";
import { useInboxStore } from "../../../stores/inboxStore";
import { AnchoredPopover, type AnchorBox } from "./AnchoredPopover";

/** The snooze presets: one that applies now shows its wake time; one that does not is disabled. */
export function SnoozeMenu({
  email,
  anchor,
  onClose,
}: {
  email: { id: string; accountId: string };
  anchor: AnchorBox;
  onClose: () => void;
}) {
  const presets = useSnoozePresets();
  const now = new Date();
  return (
    <AnchoredPopover anchor={anchor} width={260} role="menu" label="Snooze" onClose={onClose}>
      {presets.map((preset) => {
        const wake = preset.resolve(now);
        return (
          <ActionMenuRow
            key={preset.id}
            label={wake ? snoozeMenuLabel(preset, wake, now) : preset.label}
            disabled={!wake}
            onPress={() => {
              onClose();
              if (wake) void useInboxStore.getState().snoozeEmails([email.id], wake, email.accountId);
            }}
          />
        );
      })}
    </AnchoredPopover>
  );
}
