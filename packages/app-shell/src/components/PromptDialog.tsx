import { useEffect, useRef, useState } from "react";

import { useTheme } from "@corvanta/ui/theme";

import { useShortcut, useShortcutScope } from "../shortcuts/useCommand";
import type { PromptDialogState } from "../stores/inbox/uiTypes";
import { useInboxStore } from "../stores/inboxStore";
import { DialogButton } from "./DialogButton";
import { DialogCard } from "./DialogHost";
import { scrimBlack } from "./surfaces";

/** The store's one-field question (a new name, a folder name). */
export function PromptDialog() {
  const prompt = useInboxStore((state) => state.prompt);
  return prompt ? <OpenPrompt key={promptKey(prompt)} prompt={prompt} /> : null;
}

const promptKeys = new WeakMap<PromptDialogState, number>();
let nextPromptKey = 0;
/** A fresh field for every prompt opened. */
function promptKey(prompt: PromptDialogState): number {
  let key = promptKeys.get(prompt);
  if (key === undefined) {
    key = nextPromptKey++;
    promptKeys.set(prompt, key);
  }
  return key;
}

function OpenPrompt({ prompt }: { prompt: PromptDialogState }) {
  const close = useInboxStore((state) => state.closePrompt);
  const theme = useTheme();
  const [value, setValue] = useState(prompt.initialValue);
  const field = useRef<HTMLInputElement>(null);

  useShortcutScope("prompt");
  useShortcutScope("modal");
  useShortcut("escape", close, { scope: "prompt", allowInInputs: true });

  useEffect(() => {
    field.current?.focus();
    field.current?.select();
  }, []);

  const submit = () => {
    const text = value.trim();
    if (!text) return;
    close();
    void Promise.resolve()
      .then(() => prompt.onSubmit(text))
      .catch((error: unknown) => console.warn("[prompt] submit failed:", error));
  };

  return (
    <div
      style={{
        position: "fixed",
        inset: 0,
        zIndex: 1050,
        display: "flex",
        alignItems: "center",
        justifyContent: "center",
      }}
    >
      <div
        aria-hidden
        onClick={close}
        style={{ position: "absolute", inset: 0, background: scrimBlack(0.38) }}
      />
      <div role="dialog" aria-modal aria-label={prompt.title} style={{ position: "relative" }}>
        <DialogCard maxWidth={400}>
          <form
            onSubmit={(event) => {
              event.preventDefault();
              submit();
            }}
            style={{ display: "flex", flexDirection: "column", gap: theme.spacing[12], minWidth: 320 }}
          >
            <h2 style={{ margin: 0, fontSize: theme.typography.sizes.title }}>{prompt.title}</h2>
            <label style={{ display: "flex", flexDirection: "column", gap: theme.spacing[6] }}>
              <span style={{ fontSize: theme.typography.sizes.body, color: theme.colors.text2 }}>
                {prompt.label}
              </span>
              <input
                ref={field}
                value={value}
                onChange={(event) => setValue(event.target.value)}
                style={{
                  padding: `${theme.spacing[8]}px ${theme.spacing[10]}px`,
                  borderRadius: theme.radius.md,
                  border: `1px solid ${theme.colors.border}`,
                  background: theme.colors.readBg,
                  color: theme.colors.text,
                  fontSize: theme.typography.sizes.body,
                }}
              />
            </label>
            <div style={{ display: "flex", justifyContent: "flex-end", gap: theme.spacing[8] }}>
              <DialogButton label="Cancel" onPress={close} />
              <DialogButton label={prompt.submitLabel ?? "OK"} variant="primary" onPress={submit} />
            </div>
          </form>
        </DialogCard>
      </div>
    </div>
  );
}
