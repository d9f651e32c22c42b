import { useEffect, useState } from "react";

import { isRecentCrash } from "@corvanta/core/features/problemReport/crashContext";
import {
  PROBLEM_CATEGORIES,
  type ProblemCategory,
  type ReportAttachmentDraft,
} from "@corvanta/core/features/problemReport/problemReportTypes";
import {
  MAX_REPORT_FILES,
  pickReportAttachments,
} from "@corvanta/core/features/problemReport/reportAttachments";
import { submitProblemReport } from "@corvanta/core/features/problemReport/submitProblemReport";
import {
  getSupportCrashContext,
  hasSupportLogsProvider,
} from "@corvanta/core/platform/supportLogs/supportLogsProvider";
import { bytesToBase64 } from "@corvanta/core/utils/base64";
import { useTheme } from "@corvanta/ui/theme";

import { pickComposeAttachments } from "../../Inbox/Compose/draft/attachmentHooks";
import { readUriAsBytes } from "../../Inbox/Compose/draft/readUriAsBytes";
import { isGuestSessionEmail, useAuthStore } from "../../../stores/authStore";
import { SettingsActionButton, SettingsToggleRow } from "../shared/SettingsPrimitives";
import { CATEGORY_LABELS, isReplyToValid, messageForReportError } from "./reportProblemRules";

const reportFilePicker = {
  pickComposeAttachments,
  readPickedFileBase64: async (file: { uri: string }) => {
    try {
      return bytesToBase64(await readUriAsBytes(file.uri));
    } catch {
      return null;
    }
  },
};

function useSignedInSession(): string | null {
  return useAuthStore((state) =>
    state.status === "signed-in" && state.user && !isGuestSessionEmail(state.user.email)
      ? state.sessionToken
      : null,
  );
}

/** The problem report: what happened, a category, where to reply, logs and files. */
export function ReportProblemForm() {
  const theme = useTheme();
  const sessionToken = useSignedInSession();
  const signedIn = sessionToken !== null;
  const offerLogs = hasSupportLogsProvider();
  const [description, setDescription] = useState("");
  const [category, setCategory] = useState<ProblemCategory | null>(null);
  const [replyTo, setReplyTo] = useState("");
  const [includeLogs, setIncludeLogs] = useState(true);
  const [files, setFiles] = useState<ReportAttachmentDraft[]>([]);
  const [sending, setSending] = useState(false);
  const [outcome, setOutcome] = useState<{ kind: "sent" | "error"; text: string } | null>(null);

  useEffect(() => {
    let live = true;
    void getSupportCrashContext().then((context) => {
      if (live && context && isRecentCrash(context.detectedAt, Date.now()))
        setCategory((current) => current ?? "crash");
    });
    return () => {
      live = false;
    };
  }, []);

  const replyToOk = isReplyToValid(replyTo) && (signedIn || replyTo.trim() !== "");
  const canSend = description.trim() !== "" && replyToOk && !sending;

  const send = async () => {
    setSending(true);
    setOutcome(null);
    try {
      const result = await submitProblemReport({
        description,
        replyToEmail: replyTo,
        ...(category ? { category } : {}),
        includeLogs: offerLogs && includeLogs,
        attachments: files,
        sessionToken,
      });
      setOutcome({
        kind: "sent",
        text: result.attachedLogs
          ? "Thanks — your report and diagnostics were sent to our team."
          : "Thanks — your report was sent to our team.",
      });
      setDescription("");
      setCategory(null);
      setReplyTo("");
      setFiles([]);
    } catch (error) {
      setOutcome({ kind: "error", text: messageForReportError(error) });
    } finally {
      setSending(false);
    }
  };

  const field = {
    width: "100%",
    boxSizing: "border-box" as const,
    padding: theme.spacing[10],
    borderRadius: theme.radius.md,
    border: `1px solid ${theme.colors.border}`,
    background: theme.colors.bg,
    color: theme.colors.text,
    fontSize: theme.typography.sizes.body,
    fontFamily: "inherit",
  };
  const replyLabel = signedIn ? "Email for us to reply to (optional)" : "Email so we can reply (required)";

  return (
    <div
      style={{
        display: "flex",
        flexDirection: "column",
        gap: theme.spacing[12],
        padding: `${theme.spacing[10]}px 0`,
      }}
    >
      <textarea
        aria-label="What happened?"
        placeholder="What happened? What were you doing when it went wrong?"
        rows={5}
        value={description}
        onChange={(event) => setDescription(event.target.value)}
        style={{ ...field, resize: "vertical" }}
      />
      <div
        role="group"
        aria-label="Category"
        style={{ display: "flex", flexWrap: "wrap", gap: theme.spacing[6] }}
      >
        {PROBLEM_CATEGORIES.map((key) => {
          const selected = category === key;
          return (
            <button
              key={key}
              type="button"
              aria-pressed={selected}
              onClick={() => setCategory(selected ? null : key)}
              style={{
                padding: `${theme.spacing[4]}px ${theme.spacing[10]}px`,
                borderRadius: theme.radius.pill,
                border: `1px solid ${selected ? theme.colors.accent : theme.colors.border}`,
                background: selected ? theme.colors.accentSoft : "transparent",
                color: selected ? theme.colors.accentDeep : theme.colors.text2,
                fontSize: theme.typography.sizes.msgMeta,
                cursor: "pointer",
              }}
            >
              {CATEGORY_LABELS[key]}
            </button>
          );
        })}
      </div>
      <input
        aria-label={replyLabel}
        placeholder={replyLabel}
        type="email"
        value={replyTo}
        onChange={(event) => setReplyTo(event.target.value)}
        aria-invalid={!isReplyToValid(replyTo) || undefined}
        style={{ ...field, borderColor: isReplyToValid(replyTo) ? theme.colors.border : theme.colors.danger }}
      />
      {offerLogs ? (
        <SettingsToggleRow label="Include diagnostic logs" value={includeLogs} onChange={setIncludeLogs} />
      ) : null}
      <div style={{ display: "flex", alignItems: "center", gap: theme.spacing[8], flexWrap: "wrap" }}>
        <SettingsActionButton
          label="Attach files…"
          disabled={files.length >= MAX_REPORT_FILES || sending}
          onPress={() =>
            void pickReportAttachments(files, reportFilePicker).then((picked) => {
              setFiles(picked.files);
              if (picked.error) setOutcome({ kind: "error", text: picked.error });
            })
          }
        />
        {files.map((file) => (
          <span
            key={file.filename}
            style={{ fontSize: theme.typography.sizes.msgMeta, color: theme.colors.text2 }}
          >
            {file.filename}
          </span>
        ))}
      </div>
      <div style={{ display: "flex", alignItems: "center", gap: theme.spacing[12] }}>
        <SettingsActionButton
          label={sending ? "Sending…" : "Send report"}
          accessibilityLabel="Send report"
          variant="primary"
          disabled={!canSend}
          busy={sending}
          onPress={() => void send()}
        />
        {outcome ? (
          <span
            role={outcome.kind === "error" ? "alert" : "status"}
            style={{
              fontSize: theme.typography.sizes.msgMeta,
              color: outcome.kind === "error" ? theme.colors.danger : theme.colors.success,
            }}
          >
            {outcome.text}
          </span>
        ) : null}
      </div>
    </div>
  );
}
