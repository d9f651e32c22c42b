import { useCallback, useEffect, useRef, useState, type KeyboardEvent } from "react";

import {
  COMPOSE_EDITOR_COLORS,
  ComposeEditor,
  type ComposeEditorHandle,
  type ComposeEditorState,
} from "@corvanta/ui/editor";
import { useTheme } from "@corvanta/ui/theme";

import { TITLEBAR_SAFE_TOP } from "../../../lib/windowChrome";
import { useCommand, useCommandChords, useShortcutScope } from "../../../shortcuts";
import { useInboxStore } from "../../../stores/inboxStore";
import { AttachmentChips } from "./AttachmentChips";
import { ComposeActionBar } from "./ComposeActionBar";
import { ComposeHeader, type ComposeHeaderHandle } from "./ComposeHeader";
import { ComposeToolbar } from "./ComposeToolbar";
import { reminderCopy } from "./draft/attachmentCheck";
import {
  pickComposeAttachments,
  statDroppedFiles,
  useNativeFileDrop,
  type PickedFile,
} from "./draft/attachmentHooks";
import { useAttachmentCheck } from "./draft/useAttachmentCheck";
import { composeStyles } from "./composeStyles";
import { LinkDialog } from "./LinkDialog";
import { SecureSendRow } from "./SecureSendRow";
import { useEditorStandby } from "./useEditorStandby";

const ESCAPE_CHORD = "escape";

/** State of one opened draft: a new draft starts again from `initial`. */
function useDraftState<T>(session: number, initial: T): [T, (value: T) => void] {
  const [state, setState] = useState({ session, value: initial });
  const set = useCallback((value: T) => setState({ session, value }), [session]);
  return [state.session === session ? state.value : initial, set];
}

/** What only an open draft does: its shortcut scopes, the send command, file drops, saving on leaving. */
function OpenDraftBehaviour(props: {
  session: number;
  startsInBody: boolean;
  focusTo: () => void;
  onSend: () => void;
  onDropPaths: (paths: string[]) => void;
}) {
  const { session, startsInBody, focusTo } = props;
  useShortcutScope("compose");
  useShortcutScope("modal");
  useCommand("compose.send", props.onSend, { allowInInputs: true });
  useNativeFileDrop({ onDrop: props.onDropPaths });

  // The caret starts in To for a new message, in the body once To is filled.
  useEffect(() => {
    if (!startsInBody) focusTo();
  }, [session, startsInBody, focusTo]);

  // Leaving the draft files what was typed in the provider's Drafts.
  useEffect(() => () => void useInboxStore.getState().saveCurrentDraft(), []);
  return null;
}

/**
 * The pane in the reading pane's place while a draft is open. With no draft
 * it stays hidden, holding the editor loaded ahead, so a draft opens in an
 * editor that is ready at once.
 */
export function ComposePane() {
  const compose = useInboxStore((state) => state.compose);
  const standby = useEditorStandby(compose !== null);
  const store = useInboxStore.getState;
  const theme = useTheme();
  const styles = composeStyles(theme);
  const editor = useRef<ComposeEditorHandle>(null);
  const header = useRef<ComposeHeaderHandle>(null);
  // The editor is given the draft's body once per opened draft; afterwards it owns the body.
  const session = compose?.session ?? 0;
  const [dismissedReminder, setDismissedReminder] = useDraftState<string | null>(session, null);
  const [format, setFormat] = useDraftState<ComposeEditorState>(session, {});
  const [linkDialog, setLinkDialog] = useDraftState<"link" | "image" | null>(session, null);
  const [pickerOpen, setPickerOpen] = useDraftState(session, false);
  const [dragging, setDragging] = useDraftState(session, false);
  const busy = useRef(false);
  const sendChords = useCommandChords("compose.send");
  // What the draft opened with. Where the caret starts is decided then: the editor may only become
  // ready after the user typed in To, and a frame rebuilt for new colours is ready again.
  const openedWith = () => ({
    session,
    html: compose?.draft.bodyHtml ?? "",
    startsInBody: (compose?.draft.to.trim() ?? "") !== "",
  });
  const [opening, setOpening] = useState(openedWith);
  if (opening.session !== session) setOpening(openedWith());
  const bodyFocusedInSession = useRef<number | null>(null);

  const reminder = useAttachmentCheck({
    plainBody: compose?.draft.bodyText ?? "",
    locale: navigator.language,
    hasAttachments: (compose?.draft.attachments.length ?? 0) > 0,
  });
  const reminderKey = reminder.matches.slice().sort().join("|");
  const focusTo = useCallback(() => header.current?.focusTo(), []);

  // The sender's identities are read afresh on opening and on every change of account.
  const fromAccountId = compose?.draft.fromAccountId ?? null;
  useEffect(() => {
    if (fromAccountId) void useInboxStore.getState().refreshAccountIdentities(fromAccountId);
  }, [fromAccountId]);

  /** Send and save read the draft: the editor's last keystrokes reach the store first. */
  const whileIdle = async (action: () => Promise<void>) => {
    if (busy.current) return;
    busy.current = true;
    try {
      await editor.current?.flush();
      await action();
    } finally {
      busy.current = false;
    }
  };
  const send = () => void whileIdle(() => store().sendCompose());
  const saveAndClose = () =>
    void editor.current
      ?.flush()
      .then(() => store().saveAndCloseCompose())
      .catch(() => undefined);

  const attach = (files: PickedFile[]) => {
    if (files.length > 0) store().addComposeAttachments(files);
  };
  const pickFiles = () => void pickComposeAttachments().then(attach);
  const onDropPaths = (paths: string[]) => {
    setDragging(false);
    void statDroppedFiles(paths).then(attach);
  };

  if (!compose && !standby) return null;

  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key === "Escape" && !event.defaultPrevented) {
      event.preventDefault();
      saveAndClose();
    }
  };

  return (
    <section
      aria-label={compose ? "Compose" : undefined}
      aria-hidden={compose ? undefined : true}
      data-testid={compose ? "compose-pane" : undefined}
      onKeyDown={onKeyDown}
      onDragEnter={(event) => {
        if (event.dataTransfer.types.includes("Files")) setDragging(true);
      }}
      onDragOver={(event) => {
        if (dragging) event.preventDefault();
      }}
      onDragLeave={(event) => {
        if (!event.currentTarget.contains(event.relatedTarget as Node | null)) setDragging(false);
      }}
      onDrop={() => setDragging(false)}
      style={{
        position: "relative",
        paddingTop: TITLEBAR_SAFE_TOP,
        boxSizing: "border-box",
        flex: 1,
        minWidth: 0,
        display: compose ? "flex" : "none",
        flexDirection: "column",
        height: "100%",
        background: theme.colors.readBg,
        color: theme.colors.text,
        fontFamily: `${theme.typography.families.sans}, sans-serif`,
      }}
    >
      {compose && (
        <>
          <OpenDraftBehaviour
            session={session}
            startsInBody={opening.startsInBody}
            focusTo={focusTo}
            onSend={send}
            onDropPaths={onDropPaths}
          />
          {compose.error && (
            <div role="alert" style={{ padding: "6px 12px", color: theme.colors.danger }}>
              {compose.error}
            </div>
          )}
          <ComposeActionBar
            styles={styles}
            onDiscard={() => store().closeCompose()}
            onMinimize={() => void whileIdle(() => store().minimizeCompose())}
            onSave={() => void whileIdle(() => store().saveCurrentDraft())}
            onSend={send}
          />
          <ComposeHeader
            ref={header}
            styles={styles}
            onClose={saveAndClose}
            onSenderChange={async (change) => {
              await editor.current?.flush();
              change();
              const body = store().compose?.draft.bodyHtml;
              if (body !== undefined) editor.current?.setHtml(body);
            }}
          />
          <ComposeToolbar
            styles={styles}
            format={format}
            runCommand={(command, arg) => editor.current?.runCommand(command, arg)}
            onLink={() => setLinkDialog("link")}
            onImage={() => setLinkDialog("image")}
            onAttach={pickFiles}
            onPickerOpenChange={setPickerOpen}
          />
        </>
      )}
      <div style={{ flex: 1, minHeight: 0, display: "flex" }}>
        <ComposeEditor
          ref={editor}
          parked={!compose}
          draftKey={session}
          initialHtml={opening.html}
          {...COMPOSE_EDITOR_COLORS[theme.appearance]}
          keyChords={[...sendChords, ESCAPE_CHORD]}
          onReady={() => {
            if (!opening.startsInBody || bodyFocusedInSession.current === session) return;
            bodyFocusedInSession.current = session;
            editor.current?.focus();
          }}
          onChange={(html, plain) => store().updateComposeBody(html, plain)}
          onStateChange={setFormat}
          interactionEnabled={!pickerOpen && linkDialog === null}
          onKeyChord={(chord) => {
            if (chord === ESCAPE_CHORD) saveAndClose();
            else send();
          }}
        />
      </div>
      {compose && (
        <>
          <AttachmentChips />
          <SecureSendRow styles={styles} />
          {reminder.shouldRemind &&
            compose.draft.attachments.length === 0 &&
            reminderKey !== dismissedReminder && (
              <div
                role="status"
                style={{ ...styles.row, color: theme.colors.text2, background: theme.colors.accentSoft }}
              >
                <span style={{ flex: 1 }}>{reminderCopy(reminder.matches)}</span>
                <button type="button" style={styles.button} onClick={() => setDismissedReminder(reminderKey)}>
                  Ignore
                </button>
                <button type="button" style={styles.button} onClick={pickFiles}>
                  Attach file...
                </button>
              </div>
            )}
          {dragging && (
            <div
              aria-hidden="true"
              style={{
                position: "absolute",
                inset: 8,
                display: "flex",
                alignItems: "center",
                justifyContent: "center",
                border: `2px dashed ${theme.colors.accent}`,
                borderRadius: 8,
                background: theme.colors.accentSoft,
                color: theme.colors.accent,
                pointerEvents: "none",
              }}
            >
              Drop files to attach
            </div>
          )}
          {linkDialog && (
            <LinkDialog
              styles={styles}
              mode={linkDialog}
              onSubmit={(result) => {
                setLinkDialog(null);
                if (!result) return;
                if (linkDialog === "link") editor.current?.runCommand("insertLink", result);
                else editor.current?.runCommand("insertImage", result.url);
              }}
            />
          )}
        </>
      )}
    </section>
  );
}
