import { useRef, useState } from "react";

import type { EmailAdapter } from "@corvanta/core/adapters/emailAdapter";
import type { StoredAccount } from "@corvanta/core/models/storedAccount";
import { createAdapterFor } from "@corvanta/core/platform/adapterFactory";
import { hasTcpTransportFactory } from "@corvanta/core/platform/nativeTcpTransport";
import { getTokenStore } from "@corvanta/core/platform/tokenStore/tokenStoreRegistry";
import { useTheme } from "@corvanta/ui/theme";

import { ReportProblemLink, ReportProblemOverlay } from "../components";
import { resolveAccountLabel } from "../lib/resolveAccountLabel";
import { TITLEBAR_SAFE_TOP } from "../lib/windowChrome";
import { useInboxStore } from "../stores/inboxStore";
import { connectImapAccount, type ImapConnectDeps } from "./imap/connectImapAccount";
import { ImapFormFields } from "./imap/ImapFormFields";
import { ImapEmailHint } from "./imap/ImapEmailHint";
import {
  afterEmailBlur,
  afterImapHostBlur,
  initialFormValues,
  validateImapForm,
  withStartTls,
  withTls,
  type ImapFormInitialValues,
  type ImapFormValues,
} from "./imap/imapFormRules";
import { FormButton, ScreenBackLink } from "../components/FormControls";
import type { ImapProviderPreset } from "./shared/imapProviderPresets";

export interface ImapCredentialsFormProps {
  onSuccess: (account: StoredAccount, adapter: EmailAdapter) => void;
  onCancel: () => void;
  /** Present for a reconnect: the account keeps its id and is not registered again. */
  existingAccountId?: string;
  initialValues?: ImapFormInitialValues;
  /** Replaces the platform's services; tests pass their own. */
  deps?: Partial<ImapConnectDeps>;
}

const defaultDeps: ImapConnectDeps = {
  createAdapter: createAdapterFor,
  tokenStore: getTokenStore,
  resolveLabel: (email) => resolveAccountLabel(email),
};

export const CONNECTED_TOAST =
  "Account connected. To send from an alias or another address on this account, add it in its settings → Send-as aliases.";

/** Connects a generic IMAP/SMTP account, or reconnects one, by really logging in first. */
export function ImapCredentialsForm(props: ImapCredentialsFormProps) {
  const { onSuccess, onCancel, existingAccountId, initialValues, deps } = props;
  const theme = useTheme();
  const [values, setValues] = useState<ImapFormValues>(() => initialFormValues(initialValues));
  const [preset, setPreset] = useState<ImapProviderPreset | null>(null);
  const [connecting, setConnecting] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [reportOpen, setReportOpen] = useState(false);
  const submitting = useRef(false);
  const reconnect = existingAccountId !== undefined;

  if (!hasTcpTransportFactory()) return <ImapUnavailable onBack={onCancel} />;

  const change = (patch: Partial<ImapFormValues>) => setValues((current) => ({ ...current, ...patch }));

  const submit = async () => {
    if (submitting.current) return;
    const checked = validateImapForm(values);
    if (!checked.ok) {
      setError(checked.error);
      return;
    }
    submitting.current = true;
    setConnecting(true);
    setError(null);
    const outcome = await connectImapAccount(checked.settings, existingAccountId, {
      ...defaultDeps,
      ...deps,
    });
    submitting.current = false;
    setConnecting(false);
    if (!outcome.ok) {
      setError(outcome.message);
      return;
    }
    useInboxStore.getState().pushToast({
      message: CONNECTED_TOAST,
      kind: "info",
      durationMs: 9_000,
      dedupeKey: "sendas-alias-tip",
    });
    onSuccess(outcome.account, outcome.adapter);
  };

  return (
    <div
      style={{
        flex: 1,
        minHeight: 0,
        overflowY: "auto",
        background: theme.colors.bg,
        paddingTop: TITLEBAR_SAFE_TOP,
      }}
    >
      <form
        aria-label={reconnect ? "Reconnect IMAP Account" : "Connect IMAP Account"}
        onSubmit={(event) => {
          event.preventDefault();
          void submit();
        }}
        style={{
          maxWidth: 520,
          margin: "0 auto",
          padding: theme.spacing[24],
          display: "flex",
          flexDirection: "column",
          gap: theme.spacing[16],
        }}
      >
        <ScreenBackLink label="← Back" accessibleName="Back" onPress={onCancel} />
        <div>
          <h1 style={{ margin: 0, color: theme.colors.text, fontSize: theme.typography.sizes.hero }}>
            {reconnect ? "Reconnect IMAP Account" : "Connect IMAP Account"}
          </h1>
          <p
            style={{
              margin: `${theme.spacing[4]}px 0 0`,
              color: theme.colors.text3,
              fontSize: theme.typography.sizes.body,
            }}
          >
            {reconnect ? "Update credentials for this account" : "Enter your email server details"}
          </p>
        </div>
        <ImapFormFields
          values={values}
          disabled={connecting}
          hint={reconnect ? null : <ImapEmailHint email={values.email} preset={preset} />}
          onChange={change}
          onEmailBlur={() =>
            setValues((current) => {
              const next = afterEmailBlur(current);
              setPreset(next.preset);
              return next.values;
            })
          }
          onImapHostBlur={() => setValues(afterImapHostBlur)}
          onTlsChange={(on) => setValues((current) => withTls(current, on))}
          onStartTlsChange={(on) => setValues((current) => withStartTls(current, on))}
          onSubmit={() => void submit()}
        />
        {error ? (
          <div style={{ display: "flex", flexDirection: "column", gap: theme.spacing[8] }}>
            <div
              role="alert"
              style={{
                color: theme.colors.danger,
                fontSize: theme.typography.sizes.body,
                border: `1px solid ${theme.colors.danger}`,
                borderRadius: theme.radius.md,
                padding: theme.spacing[12],
                overflowWrap: "anywhere",
              }}
            >
              {error}
            </div>
            <ReportProblemLink onPress={() => setReportOpen(true)} />
          </div>
        ) : null}
        <div style={{ display: "flex", justifyContent: "flex-end", gap: theme.spacing[12] }}>
          <FormButton label="Cancel" disabled={connecting} onPress={onCancel} />
          <FormButton
            label={reconnect ? "Reconnect" : "Connect"}
            primary
            submit
            disabled={connecting}
            busy={connecting}
          />
        </div>
      </form>
      <ReportProblemOverlay visible={reportOpen} onClose={() => setReportOpen(false)} />
    </div>
  );
}

function ImapUnavailable({ onBack }: { onBack: () => void }) {
  const theme = useTheme();
  return (
    <div
      style={{
        flex: 1,
        padding: theme.spacing[24],
        paddingTop: TITLEBAR_SAFE_TOP + theme.spacing[24],
        background: theme.colors.bg,
      }}
    >
      <h1 style={{ color: theme.colors.text, fontSize: theme.typography.sizes.hero }}>
        IMAP not available on this device
      </h1>
      <p style={{ color: theme.colors.text2, fontSize: theme.typography.sizes.body }}>
        This mobile build does not include the native TCP transport required for IMAP/SMTP yet.
      </p>
      <FormButton label="Back" onPress={onBack} />
    </div>
  );
}
