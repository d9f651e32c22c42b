import { useTheme } from "@corvanta/ui/theme";

import { DialogButton, DialogCard, DialogHost } from "../../components";

export interface GuestNudgeProps {
  visible: boolean;
  onCreateAccount: () => void;
  onConnectAnyway: () => void;
  onDismiss: () => void;
}

/** Offers a Corvanta account before the first provider is connected without one. */
export function GuestNudge({ visible, onCreateAccount, onConnectAnyway, onDismiss }: GuestNudgeProps) {
  const theme = useTheme();
  return (
    <DialogHost visible={visible} onDismiss={onDismiss} aria-label="Connect without a Corvanta account?">
      <DialogCard maxWidth={420}>
        <div style={{ display: "flex", flexDirection: "column", gap: theme.spacing[12] }}>
          <span
            style={{
              color: theme.colors.text3,
              fontSize: theme.typography.sizes.label,
              letterSpacing: 1.2,
              fontWeight: theme.typography.weights.semibold,
            }}
          >
            BEFORE YOU CONNECT
          </span>
          <h2 style={{ margin: 0, color: theme.colors.text, fontSize: theme.typography.sizes.title }}>
            Connect without a Corvanta account?
          </h2>
          <p
            style={{
              margin: 0,
              color: theme.colors.text2,
              fontSize: theme.typography.sizes.body,
              lineHeight: 1.5,
            }}
          >
            A Corvanta account syncs your inboxes, settings and rules across your devices, with encrypted
            cloud backup and reliable push. Without one, everything stays on this device only.
          </p>
          <div style={{ display: "flex", justifyContent: "flex-end", gap: theme.spacing[8] }}>
            <DialogButton label="Create account" onPress={onCreateAccount} />
            <DialogButton label="Connect anyway" variant="primary" onPress={onConnectAnyway} />
          </div>
        </div>
      </DialogCard>
    </DialogHost>
  );
}
