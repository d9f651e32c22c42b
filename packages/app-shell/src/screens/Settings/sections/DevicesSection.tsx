import { useState } from "react";

import { revokeDevice, signOutUnknownSessions } from "@corvanta/core/platform/backend/deviceRegistry";
import { useTheme } from "@corvanta/ui/theme";

import { ConfirmDialog } from "../../../components/ConfirmDialog";
import { useAuthStore } from "../../../stores/authStore";
import { SettingsActionButton, SettingsFieldRow, SettingsGroup } from "../shared/SettingsPrimitives";
import type { DeviceRowModel } from "./deviceRows";
import { useDeviceList } from "./useDeviceList";

async function signOutRow(row: DeviceRowModel): Promise<void> {
  if (row.kind === "current") {
    await useAuthStore.getState().signOut();
    return;
  }
  const answer =
    row.kind === "unknown" ? await signOutUnknownSessions() : await revokeDevice(row.rowId ?? "");
  if (!answer.ok) throw new Error("The sign-out did not go through. Try again.");
}

export function DevicesSection() {
  const theme = useTheme();
  const { rows, error, reload } = useDeviceList();
  const [asking, setAsking] = useState<DeviceRowModel | null>(null);
  const [busyKey, setBusyKey] = useState<string | null>(null);
  const [actionError, setActionError] = useState<string | null>(null);

  const confirm = async (row: DeviceRowModel) => {
    setAsking(null);
    setBusyKey(row.key);
    setActionError(null);
    try {
      await signOutRow(row);
    } catch (failure) {
      setActionError(failure instanceof Error ? failure.message : String(failure));
    } finally {
      setBusyKey(null);
      reload();
    }
  };

  return (
    <SettingsGroup
      label="Devices"
      description="Every install signed into your Corvanta account. Signing out a device blocks its access immediately; mail it already downloaded stays on it until it reconnects."
    >
      {error ? (
        <p role="alert" style={{ color: theme.colors.danger, fontSize: theme.typography.sizes.msgMeta }}>
          {error}
        </p>
      ) : null}
      {rows.map((row) => (
        <SettingsFieldRow key={row.key} label={row.title} description={row.subtitle}>
          <SettingsActionButton
            label={busyKey === row.key ? "Signing out…" : row.actionLabel}
            variant="destructive"
            busy={busyKey === row.key}
            disabled={busyKey !== null && busyKey !== row.key}
            onPress={() => setAsking(row)}
          />
        </SettingsFieldRow>
      ))}
      {actionError ? (
        <p role="alert" style={{ color: theme.colors.danger, fontSize: theme.typography.sizes.msgMeta }}>
          {actionError}
        </p>
      ) : null}
      <ConfirmDialog
        visible={asking !== null}
        title={asking?.confirmTitle ?? ""}
        confirmLabel={asking?.actionLabel ?? "Sign out"}
        confirmVariant="destructive"
        onCancel={() => setAsking(null)}
        onConfirm={() => {
          if (asking) void confirm(asking);
        }}
      />
    </SettingsGroup>
  );
}
