import type { OfflineRetentionPreset } from "@corvanta/core/utils/offlineRetention";
import { useTheme } from "@corvanta/ui/theme";

import { useOfflineCacheProgress } from "../../../hooks/useOfflineCacheProgress";
import { useInboxStore } from "../../../stores/inboxStore";
import {
  SettingsFieldRow,
  SettingsGroup,
  SettingsRadioRow,
  SettingsSectionHeader,
  SettingsSegmentedControl,
} from "../shared/SettingsPrimitives";
import { StoreToggleRow } from "../shared/StoreToggleRow";

const KEEP_FROM: readonly { key: OfflineRetentionPreset; label: string }[] = [
  { key: "3m", label: "Last 3 months" },
  { key: "6m", label: "Last 6 months" },
  { key: "1y", label: "Last year" },
  { key: "all", label: "All mail (no age limit)" },
];

type OverrideKey = OfflineRetentionPreset | "default";
const OVERRIDES: readonly { key: OverrideKey; label: string }[] = [
  { key: "default", label: "Default" },
  { key: "3m", label: "3 mo" },
  { key: "6m", label: "6 mo" },
  { key: "1y", label: "1 yr" },
  { key: "all", label: "All" },
];

const STORAGE_CAPS: readonly { key: string; mb: number | null; label: string }[] = [
  { key: "500", mb: 500, label: "500 MB" },
  { key: "1024", mb: 1024, label: "1 GB" },
  { key: "2048", mb: 2048, label: "2 GB" },
  { key: "5120", mb: 5120, label: "5 GB" },
  { key: "10240", mb: 10240, label: "10 GB" },
  { key: "none", mb: null, label: "Unlimited" },
];

function PerAccountOverrides() {
  const accounts = useInboxStore((state) => state.accounts);
  const overrides = useInboxStore((state) => state.offlineRetentionByAccountId);
  const mail = accounts.filter((entry) => entry.capabilities.mail);
  if (mail.length < 2) return null;
  return (
    <SettingsGroup label="Per-account override">
      {mail.map(({ account }) => (
        <SettingsFieldRow
          key={account.id}
          label={account.displayName || account.email}
          description={account.email}
        >
          <SettingsSegmentedControl
            aria-label={`Keep mail from for ${account.email}`}
            options={OVERRIDES}
            active={overrides[account.id] ?? "default"}
            onChange={(key) =>
              useInboxStore
                .getState()
                .setOfflineRetentionForAccount(account.id, key === "default" ? undefined : key)
            }
          />
        </SettingsFieldRow>
      ))}
    </SettingsGroup>
  );
}

function CacheProgress() {
  const theme = useTheme();
  const progress = useOfflineCacheProgress();
  return (
    <SettingsGroup label="Local download progress">
      <div style={{ padding: `${theme.spacing[10]}px 0` }}>
        <div
          role="progressbar"
          aria-label="Local download progress"
          aria-valuemin={0}
          aria-valuemax={100}
          aria-valuenow={Math.round(progress.ratio * 100)}
          style={{
            height: 6,
            borderRadius: theme.radius.full,
            background: theme.colors.panelAlt,
            overflow: "hidden",
          }}
        >
          <div
            style={{
              width: `${Math.round(progress.ratio * 100)}%`,
              height: "100%",
              background: theme.colors.accent,
            }}
          />
        </div>
        <p
          style={{
            margin: `${theme.spacing[8]}px 0 0`,
            fontSize: theme.typography.sizes.msgMeta,
            color: theme.colors.text3,
          }}
        >
          {progress.summaryLine}
        </p>
      </div>
    </SettingsGroup>
  );
}

/** What this device keeps for offline reading. */
export function OfflineSettingsPanel() {
  const cacheOn = useInboxStore((state) => state.offlineModeEnabled);
  const preset = useInboxStore((state) => state.offlineRetentionPreset);
  const cap = useInboxStore((state) => state.maxStorageMb);
  return (
    <>
      <SettingsGroup description="These settings apply to this device only.">
        <StoreToggleRow
          label="Offline cache"
          field="offlineModeEnabled"
          description={cacheOn ? undefined : "Only about the last 30 days are kept."}
        />
      </SettingsGroup>
      <SettingsGroup label="Keep mail from">
        <div
          role="radiogroup"
          aria-label="Keep mail from"
          style={{ opacity: cacheOn ? 1 : 0.5, pointerEvents: cacheOn ? undefined : "none" }}
        >
          {KEEP_FROM.map((option) => (
            <SettingsRadioRow
              key={option.key}
              label={option.label}
              selected={preset === option.key}
              onPress={() => useInboxStore.getState().setOfflineRetentionPreset(option.key)}
            />
          ))}
        </div>
      </SettingsGroup>
      <PerAccountOverrides />
      <SettingsGroup>
        <StoreToggleRow label="Download in background" field="backgroundDownload" />
        <SettingsFieldRow label="Maximum storage">
          <SettingsSegmentedControl
            aria-label="Maximum storage"
            options={STORAGE_CAPS}
            active={STORAGE_CAPS.find((option) => option.mb === cap)?.key ?? "none"}
            onChange={(key) =>
              useInboxStore
                .getState()
                .setMaxStorageMb(STORAGE_CAPS.find((option) => option.key === key)?.mb ?? null)
            }
          />
        </SettingsFieldRow>
      </SettingsGroup>
      <CacheProgress />
    </>
  );
}

export function OfflineSection() {
  return (
    <div>
      <SettingsSectionHeader
        title="Offline"
        subtitle="What this device keeps for reading without a connection."
      />
      <OfflineSettingsPanel />
    </div>
  );
}
