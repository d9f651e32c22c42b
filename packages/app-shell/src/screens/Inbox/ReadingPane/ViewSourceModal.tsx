import { useEffect, useState } from "react";

import { LetterpressSwitch } from "@corvanta/ui/components";
import { useTheme } from "@corvanta/ui/theme";

import { DialogButton, DialogCard, DialogHost } from "../../../components";
import { copyTextToClipboard } from "../../../services/clipboard";
import { getAdapter } from "../../../startup/adapterRegistry";
import { useRestoreFocus } from "./useRestoreFocus";

/** Past this many characters the source is offered for copying only. */
export const SOURCE_RENDER_LIMIT = 5 * 1024 * 1024;
const COPIED_MS = 2000;
// The theme carries no monospaced face; the system one lines up header columns.
const MONOSPACE = "ui-monospace, monospace";

export type SourceState =
  | { kind: "unsupported" }
  | { kind: "loading" }
  | { kind: "failed"; message: string }
  | { kind: "loaded"; source: string };

function useRawSource(accountId: string, emailId: string): SourceState {
  const key = `${accountId}|${emailId}`;
  const [result, setResult] = useState<{ key: string; state: SourceState } | null>(null);
  const supported = !!getAdapter(accountId)?.getRawSource;
  useEffect(() => {
    const adapter = getAdapter(accountId);
    if (!adapter?.getRawSource) return undefined;
    const abort = new AbortController();
    const settle = (state: SourceState) => {
      if (!abort.signal.aborted) setResult({ key, state });
    };
    adapter.getRawSource(emailId, { signal: abort.signal }).then(
      (source) => settle({ kind: "loaded", source }),
      (error: unknown) =>
        settle({ kind: "failed", message: error instanceof Error ? error.message : String(error) }),
    );
    return () => abort.abort();
  }, [accountId, emailId, key]);
  if (!supported) return { kind: "unsupported" };
  return result?.key === key ? result.state : { kind: "loading" };
}

/** The message's raw source as plain text, never as markup, with a copy button. */
export function ViewSourceModal({
  accountId,
  emailId,
  onClose,
}: {
  accountId: string;
  emailId: string;
  onClose: () => void;
}) {
  const theme = useTheme();
  const state = useRawSource(accountId, emailId);
  const [wrap, setWrap] = useState(false);
  const [copied, setCopied] = useState(false);
  useRestoreFocus();
  useEffect(() => {
    if (!copied) return undefined;
    const timer = setTimeout(() => setCopied(false), COPIED_MS);
    return () => clearTimeout(timer);
  }, [copied]);
  const note = (text: string, role: "status" | "alert" = "status") => (
    <p role={role} style={{ margin: 0, color: theme.colors.text2, fontSize: theme.typography.sizes.body }}>
      {text}
    </p>
  );
  const source = state.kind === "loaded" ? state.source : null;
  return (
    <DialogHost visible onDismiss={onClose} aria-label="View Source">
      <DialogCard maxWidth={900}>
        <div style={{ display: "flex", flexDirection: "column", gap: 12, padding: 20 }}>
          <h2 style={{ margin: 0, fontSize: theme.typography.sizes.subject, color: theme.colors.text }}>
            View Source
          </h2>
          {state.kind === "unsupported" && note("Source view is not available for this provider.")}
          {state.kind === "loading" && note("Loading source...")}
          {state.kind === "failed" && note(state.message, "alert")}
          {source !== null &&
            source.length > SOURCE_RENDER_LIMIT &&
            note("Source is too large to render. Use Copy to inspect externally.")}
          {source !== null && source.length <= SOURCE_RENDER_LIMIT && (
            <>
              <label style={{ display: "flex", alignItems: "center", gap: 8, color: theme.colors.text2 }}>
                <LetterpressSwitch aria-label="Wrap lines" value={wrap} onValueChange={setWrap} />
                Wrap lines
              </label>
              <pre
                aria-label="Message source"
                tabIndex={0}
                style={{
                  margin: 0,
                  maxHeight: "60vh",
                  overflow: "auto",
                  whiteSpace: wrap ? "pre-wrap" : "pre",
                  overflowWrap: wrap ? "anywhere" : "normal",
                  fontFamily: MONOSPACE,
                  fontSize: theme.typography.sizes.msgMeta,
                  color: theme.colors.text,
                  background: theme.colors.panelAlt,
                  borderRadius: theme.radius.md,
                  padding: 12,
                }}
              >
                {source}
              </pre>
            </>
          )}
          <div style={{ display: "flex", justifyContent: "flex-end", gap: 8 }}>
            {source !== null && (
              <DialogButton
                label={copied ? "Copied" : "Copy"}
                onPress={() => void copyTextToClipboard(source).then((ok) => setCopied(ok))}
              />
            )}
            <DialogButton label="Close" onPress={onClose} />
          </div>
        </div>
      </DialogCard>
    </DialogHost>
  );
}
