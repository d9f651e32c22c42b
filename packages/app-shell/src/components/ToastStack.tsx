import { useEffect, useState } from "react";

import { cardShadow, useTheme, type Theme } from "@corvanta/ui/theme";

import type { ToastState } from "../stores/inbox/uiTypes";
import { useInboxStore } from "../stores/inboxStore";

export const TOAST_DURATION_SHORT = 1_500;
export const TOAST_DURATION_STANDARD = 4_000;
export const TOAST_DURATION_LONG = 8_000;

const ENTER_DELAY_MS = 16;

function toastLook(theme: Theme, kind: ToastState["kind"]) {
  if (kind === "error")
    return { background: theme.colors.danger, color: theme.colors.onAccent, border: "none" };
  if (kind === "success")
    return { background: theme.colors.success, color: theme.colors.onAccent, border: "none" };
  return {
    background: theme.colors.panel,
    color: theme.colors.text,
    border: `1px solid ${theme.colors.border}`,
  };
}

/** Runs the action, then dismisses the toast whatever the action did. */
export function runToastAction(toast: ToastState, dismiss: (id: string) => void): void {
  try {
    toast.action?.onPress();
  } catch (error) {
    console.warn("[toast] action failed:", error);
  } finally {
    dismiss(toast.id);
  }
}

function Toast({ toast }: { toast: ToastState }) {
  const theme = useTheme();
  const dismiss = useInboxStore((state) => state.dismissToast);
  const [shown, setShown] = useState(false);
  const leaveMs = theme.motion.durations.fast;

  useEffect(() => {
    const enter = setTimeout(() => setShown(true), ENTER_DELAY_MS);
    const leave = setTimeout(() => setShown(false), toast.durationMs);
    const gone = setTimeout(() => dismiss(toast.id), toast.durationMs + leaveMs);
    return () => [enter, leave, gone].forEach(clearTimeout);
  }, [toast.id, toast.durationMs, leaveMs, dismiss]);

  const look = toastLook(theme, toast.kind);
  const isError = toast.kind === "error";
  return (
    <div
      role={isError ? "alert" : "status"}
      onClick={() => dismiss(toast.id)}
      style={{
        pointerEvents: "auto",
        maxWidth: 480,
        display: "flex",
        alignItems: "center",
        gap: theme.spacing[12],
        padding: `${theme.spacing[8]}px ${theme.spacing[16]}px`,
        borderRadius: theme.radius.full,
        ...look,
        ...cardShadow("medium"),
        fontSize: theme.typography.sizes.body,
        cursor: "pointer",
        opacity: shown ? 1 : 0,
        transform: `translateY(${shown ? 0 : 8}px)`,
        transition: `opacity ${leaveMs}ms ${theme.motion.easings.standard}, transform ${leaveMs}ms ${theme.motion.easings.standard}`,
      }}
    >
      <span
        style={{
          overflow: "hidden",
          minWidth: 0,
          // A line box clamps errors to two lines; one line needs a plain block for its ellipsis to show.
          ...(isError
            ? { display: "-webkit-box", WebkitBoxOrient: "vertical", WebkitLineClamp: 2 }
            : { display: "block", whiteSpace: "nowrap", textOverflow: "ellipsis" }),
        }}
      >
        {toast.message}
      </span>
      {toast.action ? (
        <button
          type="button"
          onClick={(event) => {
            event.stopPropagation();
            runToastAction(toast, dismiss);
          }}
          style={{
            border: "none",
            background: "transparent",
            padding: 0,
            cursor: "pointer",
            fontWeight: theme.typography.weights.semibold,
            fontSize: theme.typography.sizes.body,
            color: toast.kind === "info" ? theme.colors.accent : look.color,
          }}
        >
          {toast.action.label.toUpperCase()}
        </button>
      ) : null}
    </div>
  );
}

/** The store's one toast, a pill near the bottom of the window above every pane. */
export function ToastStack() {
  const toast = useInboxStore((state) => state.toasts[0]);
  if (!toast || !toast.message.trim()) return null;
  return (
    <div
      style={{
        position: "fixed",
        left: 0,
        right: 0,
        bottom: 24,
        zIndex: 1500,
        display: "flex",
        justifyContent: "center",
        pointerEvents: "none",
      }}
    >
      <Toast key={toast.id} toast={toast} />
    </div>
  );
}
