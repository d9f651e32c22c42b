import { useEffect, useMemo, useState } from "react";

import type { Email } from "@corvanta/core/models/email";
import {
  analyzeHeaders,
  type AuthResult,
  type HeaderAnalysis,
} from "@corvanta/core/rendering/headerAnalysis";
import { buildHeaderKeyFields, rawHeaderText } from "@corvanta/core/rendering/headerKeyFields";
import { useTheme } from "@corvanta/ui/theme";

import { DialogButton } from "../DialogButton";
import { DialogCard, DialogHost } from "../DialogHost";

export interface HeadersModalProps {
  email: Email;
  /** The address of the account that received the message, when known. */
  receivingAccount?: string | null;
  onClose: () => void;
}

const VERDICT_TEXT = {
  safe: { label: "Looks legitimate", hint: "Authentication checks align with the visible sender." },
  caution: { label: "Caution", hint: "Authenticated, with routing details worth reviewing." },
  suspicious: {
    label: "Suspicious",
    hint: "One or more header checks failed. Treat replies and links carefully.",
  },
} as const;

const AUTH_WORD: Record<AuthResult, string> = {
  pass: "pass",
  fail: "fail",
  softfail: "soft fail",
  none: "none",
  unknown: "unknown",
};

/** The summary, signals and fields of the "Check headers" dialog. */
export function HeaderDiagnosticsContent({
  email,
  receivingAccount = null,
}: Omit<HeadersModalProps, "onClose">) {
  const theme = useTheme();
  const analysis: HeaderAnalysis = useMemo(() => analyzeHeaders(email), [email]);
  const fields = useMemo(() => buildHeaderKeyFields(email, receivingAccount), [email, receivingAccount]);
  const raw = useMemo(() => rawHeaderText(email.headers), [email.headers]);
  const [showRaw, setShowRaw] = useState(false);
  const [copied, setCopied] = useState(false);
  useEffect(() => {
    if (!copied) return;
    const timer = setTimeout(() => setCopied(false), 2000);
    return () => clearTimeout(timer);
  }, [copied]);

  const severityColor = {
    info: theme.colors.success,
    warn: theme.colors.warning,
    fail: theme.colors.danger,
  } as const;
  const verdictColor = {
    safe: theme.colors.success,
    caution: theme.colors.warning,
    suspicious: theme.colors.danger,
  }[analysis.verdict];
  const passes = [analysis.spf, analysis.dkim, analysis.dmarc].filter((r) => r === "pass").length;
  const count = (severity: "warn" | "fail") => analysis.signals.filter((s) => s.severity === severity).length;
  const small = { fontSize: theme.typography.sizes.msgMeta, color: theme.colors.text2 } as const;

  return (
    <div style={{ fontSize: theme.typography.sizes.body }}>
      <section
        aria-label="Header verdict"
        style={{
          padding: theme.spacing[12],
          borderRadius: theme.radius.md,
          background: theme.colors.panelAlt,
        }}
      >
        <div style={small}>Header verdict</div>
        <div
          style={{
            color: verdictColor,
            fontWeight: theme.typography.weights.bold,
            fontSize: theme.typography.sizes.listTitle,
          }}
        >
          {VERDICT_TEXT[analysis.verdict].label}
        </div>
        <div style={small}>{VERDICT_TEXT[analysis.verdict].hint}</div>
        <div style={{ ...small, marginTop: theme.spacing[8] }}>
          Received by {receivingAccount ?? "Unknown account"}
        </div>
        <div style={{ display: "flex", gap: theme.spacing[16], marginTop: theme.spacing[8] }}>
          <div>
            Auth passes <strong>{`${passes}/3`}</strong>
          </div>
          <div>
            Warnings <strong>{count("warn")}</strong>
          </div>
          <div>
            Failures <strong>{count("fail")}</strong>
          </div>
        </div>
      </section>
      <div style={{ display: "flex", gap: theme.spacing[8], marginTop: theme.spacing[12] }}>
        {(["spf", "dkim", "dmarc"] as const).map((mechanism) => (
          <span
            key={mechanism}
            style={{
              padding: `2px ${theme.spacing[8]}px`,
              borderRadius: theme.radius.pill,
              background: theme.colors.panelAlt,
            }}
          >
            {`${mechanism.toUpperCase()} ${AUTH_WORD[analysis[mechanism]]}`}
          </span>
        ))}
      </div>
      {analysis.signals.length > 0 && (
        <section aria-label="Signals" style={{ marginTop: theme.spacing[12] }}>
          <h3 style={{ fontSize: theme.typography.sizes.msgSubj, margin: 0 }}>Signals</h3>
          <ul style={{ margin: 0, paddingLeft: theme.spacing[16] }}>
            {analysis.signals.map((signal) => (
              <li key={signal.kind} style={{ color: severityColor[signal.severity] }}>
                {signal.message}
              </li>
            ))}
          </ul>
        </section>
      )}
      <section aria-label="Key fields" style={{ marginTop: theme.spacing[12] }}>
        <h3 style={{ fontSize: theme.typography.sizes.msgSubj, margin: 0 }}>Key fields</h3>
        <dl style={{ margin: 0 }}>
          {fields.map((field) => (
            <div key={field.label} style={{ display: "flex", gap: theme.spacing[8] }}>
              <dt style={{ ...small, minWidth: 140 }}>{field.label}</dt>
              <dd style={{ margin: 0, wordBreak: "break-all" }}>{field.value}</dd>
            </div>
          ))}
        </dl>
      </section>
      <section aria-label="Raw headers" style={{ marginTop: theme.spacing[12] }}>
        <div style={{ display: "flex", gap: theme.spacing[8], alignItems: "center" }}>
          <DialogButton
            label={`${showRaw ? "Hide all headers" : "Show all headers"} (${raw.count} header fields)`}
            onPress={() => setShowRaw((shown) => !shown)}
          />
          {showRaw && (
            <DialogButton
              label={copied ? "Copied" : "Copy"}
              onPress={() =>
                void navigator.clipboard?.writeText(raw.text).then(
                  () => setCopied(true),
                  () => undefined,
                )
              }
            />
          )}
        </div>
        {showRaw && (
          <pre
            style={{
              whiteSpace: "pre-wrap",
              wordBreak: "break-all",
              fontSize: theme.typography.sizes.caption,
            }}
          >
            {raw.text}
          </pre>
        )}
      </section>
    </div>
  );
}

/** "Message headers": the header analysis of one message. */
export function HeadersModal({ email, receivingAccount = null, onClose }: HeadersModalProps) {
  const theme = useTheme();
  return (
    <DialogHost visible onDismiss={onClose} aria-label="Message headers">
      <DialogCard maxWidth={720} maxHeight={720}>
        <div
          style={{
            display: "flex",
            justifyContent: "space-between",
            alignItems: "center",
            marginBottom: theme.spacing[12],
          }}
        >
          <h2 style={{ margin: 0, fontSize: theme.typography.sizes.title }}>Message headers</h2>
          <DialogButton label="Close" onPress={onClose} />
        </div>
        <HeaderDiagnosticsContent email={email} receivingAccount={receivingAccount} />
      </DialogCard>
    </DialogHost>
  );
}
