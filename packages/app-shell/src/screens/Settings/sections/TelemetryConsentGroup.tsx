import { useEffect, useState } from "react";

import {
  getTelemetryConsentValue,
  hasTelemetryConsentProvider,
  setTelemetryConsentValue,
  subscribeTelemetryConsentValue,
} from "@corvanta/core/observability/telemetryConsent";
import { useTheme } from "@corvanta/ui/theme";

import { SettingsGroup, SettingsToggleRow } from "../shared/SettingsPrimitives";

/** The per-device consent to crash reporting; it takes effect on the next start. */
export function TelemetryConsentGroup() {
  const theme = useTheme();
  const wired = hasTelemetryConsentProvider();
  const [value, setValue] = useState(getTelemetryConsentValue);
  const [turnedOn, setTurnedOn] = useState(false);
  useEffect(() => subscribeTelemetryConsentValue(setValue), []);
  const note = !wired
    ? "The telemetry toggle isn’t wired on this platform yet."
    : turnedOn
      ? "Crash reporting will activate next time you open Corvanta."
      : null;
  return (
    <SettingsGroup label="Crash reporting">
      <SettingsToggleRow
        label="Allow crash reporting & telemetry"
        value={value}
        onChange={(next) => {
          if (!wired) return;
          setTelemetryConsentValue(next);
          setValue(next);
          setTurnedOn(next);
        }}
      />
      {note ? (
        <p
          role="status"
          style={{
            margin: `${theme.spacing[8]}px 0`,
            fontSize: theme.typography.sizes.msgMeta,
            color: theme.colors.text3,
          }}
        >
          {note}
        </p>
      ) : null}
    </SettingsGroup>
  );
}
