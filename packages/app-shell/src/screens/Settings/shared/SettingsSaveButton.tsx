import { useTheme } from "@corvanta/ui/theme";

import type { SaveStatus } from "./saveController";
import { SettingsActionButton } from "./SettingsPrimitives";

const ACCESSIBLE_NAME: Record<SaveStatus, string> = { idle: "Save", saving: "Saving", saved: "Saved" };

export function SaveButtonLabel({
  status,
  color,
  savedColor,
  idleLabel = "Save",
}: {
  status: SaveStatus;
  color: string;
  savedColor?: string;
  idleLabel?: string;
}) {
  const theme = useTheme();
  if (status === "saving") return <span style={{ color }}>Saving…</span>;
  if (status === "saved")
    return (
      <span style={{ color: savedColor ?? theme.colors.success }}>
        <span aria-hidden>✓ </span>Saved
      </span>
    );
  return <span style={{ color }}>{idleLabel}</span>;
}

/** Reserves its width so the label change never resizes it; busy while saving or saved. */
export function SettingsSaveButton({
  status,
  onPress,
  disabled = false,
  minWidth = 96,
}: {
  status: SaveStatus;
  onPress: () => void;
  disabled?: boolean;
  minWidth?: number;
}) {
  const theme = useTheme();
  return (
    <SettingsActionButton
      variant="primary"
      minWidth={minWidth}
      accessibilityLabel={ACCESSIBLE_NAME[status]}
      busy={status !== "idle"}
      disabled={status === "idle" && disabled}
      onPress={onPress}
      label={
        <SaveButtonLabel status={status} color={theme.colors.onAccent} savedColor={theme.colors.onAccent} />
      }
    />
  );
}
