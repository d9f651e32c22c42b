import { useLetterpressAlert } from "../../../components/LetterpressAlert";
import { useInboxStore } from "../../../stores/inboxStore";
import type { AfterTriageBehavior, ReadingPanePosition } from "../../../stores/inbox/settingsTypes";
import { providerLabel } from "../shared/accountLabels";
import { pickDefaultAccount } from "../shared/pickDefaultAccount";
import {
  SettingsActionButton,
  SettingsFieldRow,
  SettingsGroup,
  SettingsSectionHeader,
  SettingsSegmentedControl,
} from "../shared/SettingsPrimitives";
import { SnoozeTimesEditor } from "../shared/SnoozeTimesEditor";
import { StoreToggleRow } from "../shared/StoreToggleRow";
import { AutoMarkReadRow } from "./AutoMarkReadRow";
import { launchAtLoginAvailable, LaunchAtLoginRow } from "./LaunchAtLoginRow";

const READING_PANE = [
  { key: "right", label: "Right" },
  { key: "bottom", label: "Bottom" },
  { key: "none", label: "Off" },
] as const satisfies readonly { key: ReadingPanePosition; label: string }[];

const AFTER_TRIAGE = [
  { key: "next", label: "Next message" },
  { key: "backToList", label: "Back to list" },
] as const satisfies readonly { key: AfterTriageBehavior; label: string }[];

function useMailAccountChoices() {
  const accounts = useInboxStore((state) => state.accounts);
  return accounts
    .filter((entry) => entry.capabilities.mail)
    .map((entry) => ({ id: entry.account.id, email: entry.account.email, provider: entry.account.provider }));
}

function DefaultAccountRow() {
  const { alert, host } = useLetterpressAlert();
  const mailAccounts = useMailAccountChoices();
  const defaultAccountId = useInboxStore((state) => state.defaultAccountId);
  const chosen = mailAccounts.find((account) => account.id === defaultAccountId);
  const label = chosen ? `${chosen.email} · ${providerLabel(chosen.provider)}` : "Auto (best mail account)";
  return (
    <SettingsFieldRow label="Default account">
      <SettingsActionButton
        label={label}
        onPress={() =>
          pickDefaultAccount({
            alert,
            mailAccounts,
            defaultAccountId,
            setDefaultAccountId: (id) => useInboxStore.getState().setDefaultAccountId(id),
          })
        }
      />
      {host}
    </SettingsFieldRow>
  );
}

export function GeneralSection() {
  const store = useInboxStore.getState();
  const readingPanePosition = useInboxStore((state) => state.readingPanePosition);
  const afterTriage = useInboxStore((state) => state.afterTriage);
  return (
    <div>
      <SettingsSectionHeader title="General" subtitle="System integration and mailbox behavior." />
      {launchAtLoginAvailable() ? (
        <SettingsGroup label="System">
          <LaunchAtLoginRow />
        </SettingsGroup>
      ) : null}
      <SettingsGroup label="Reading">
        <SettingsFieldRow label="Reading pane">
          <SettingsSegmentedControl
            aria-label="Reading pane"
            options={READING_PANE}
            active={readingPanePosition}
            onChange={store.setReadingPanePosition}
          />
        </SettingsFieldRow>
        <SettingsFieldRow label="After deleting or archiving">
          <SettingsSegmentedControl
            aria-label="After deleting or archiving"
            options={AFTER_TRIAGE}
            active={afterTriage}
            onChange={store.setAfterTriage}
          />
        </SettingsFieldRow>
        <StoreToggleRow label="Archive after reply" field="autoArchiveAfterReply" />
        <StoreToggleRow label="Archive after forward" field="autoArchiveAfterForward" />
      </SettingsGroup>
      <SettingsGroup label="Snooze times">
        <SnoozeTimesEditor />
      </SettingsGroup>
      <SettingsGroup label="Messages">
        <StoreToggleRow label="Auto-download attachments" field="autoDownloadAttachments" />
        <AutoMarkReadRow />
      </SettingsGroup>
      <SettingsGroup label="Startup account">
        <StoreToggleRow label="Unified Inbox by default" field="defaultToUnifiedInbox" />
        <DefaultAccountRow />
        <StoreToggleRow label="Remember last-active account" field="rememberLastActiveAccount" />
      </SettingsGroup>
    </div>
  );
}
