import { useEffect, useState } from "react";

import { getPlatformCapabilityReport } from "@corvanta/core/platform/capabilities";

import { getLaunchAtLogin } from "../../../services/launchAtLogin";
import { useInboxStore } from "../../../stores/inboxStore";
import { SettingsToggleRow } from "../shared/SettingsPrimitives";
import { persistLaunchAtLoginToggle } from "./launchAtLoginToggle";

export const launchAtLoginAvailable = (): boolean =>
  getLaunchAtLogin() !== null && getPlatformCapabilityReport()?.capabilities.launchAtLogin.status === "full";

/** Shown only where the platform fully supports it; the state is read from the system on open. */
export function LaunchAtLoginRow() {
  const service = getLaunchAtLogin();
  const stored = useInboxStore((state) => state.launchAtLoginEnabled);
  const [enabled, setEnabled] = useState(stored);
  const [saving, setSaving] = useState(false);
  useEffect(() => {
    let live = true;
    service
      ?.isEnabled()
      .then((value) => {
        if (live) setEnabled(value);
      })
      .catch((error: unknown) => console.warn("[settings] reading launch at login:", error));
    return () => {
      live = false;
    };
  }, [service]);
  if (!service || !launchAtLoginAvailable()) return null;
  return (
    <SettingsToggleRow
      label="Open Corvanta at login"
      description={saving ? "Saving preference." : "Start mail and calendar notifications when you sign in."}
      value={enabled}
      disabled={saving}
      onChange={(next) =>
        void persistLaunchAtLoginToggle(next, enabled, {
          service,
          show: setEnabled,
          store: (value) => useInboxStore.getState().setLaunchAtLoginEnabled(value),
          saving: setSaving,
          toast: (message) => useInboxStore.getState().pushToast({ message, kind: "error" }),
        })
      }
    />
  );
}
