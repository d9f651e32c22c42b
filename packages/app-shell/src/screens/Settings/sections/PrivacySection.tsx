import { useInboxStore } from "../../../stores/inboxStore";
import type { RemoteContentMode } from "../../../stores/inbox/settingsTypes";
import { SettingsGroup, SettingsRadioRow, SettingsSectionHeader } from "../shared/SettingsPrimitives";
import { StoreToggleRow } from "../shared/StoreToggleRow";

const REMOTE_CONTENT: readonly { key: RemoteContentMode; label: string }[] = [
  { key: "block", label: "Block remote content" },
  { key: "allow-contacts", label: "Allow for contacts only" },
  { key: "allow-all", label: "Always load remote content" },
];

export function PrivacySection() {
  const mode = useInboxStore((state) => state.remoteContentMode);
  return (
    <div>
      <SettingsSectionHeader title="Privacy" subtitle="Control remote content and outbound link safety." />
      <SettingsGroup label="Remote content">
        <div role="radiogroup" aria-label="Remote content">
          {REMOTE_CONTENT.map((option) => (
            <SettingsRadioRow
              key={option.key}
              label={option.label}
              selected={mode === option.key}
              onPress={() => useInboxStore.getState().setRemoteContentMode(option.key)}
            />
          ))}
        </div>
      </SettingsGroup>
      <SettingsGroup label="Links">
        <StoreToggleRow label="Warn before opening links in emails" field="confirmExternalLinks" />
      </SettingsGroup>
    </div>
  );
}
