import { useState } from "react";

import { LetterpressSwitch } from "@corvanta/ui/components";
import { useTheme } from "@corvanta/ui/theme";

import { useInboxStore } from "../../../stores/inboxStore";
import { SettingsFieldRow } from "../shared/SettingsPrimitives";

export function autoMarkReadDescription(seconds: number): string {
  if (seconds <= 0) return "Messages stay unread until you mark them read.";
  return `Mark read after ${seconds} ${seconds === 1 ? "second" : "seconds"}.`;
}

/** Switch and seconds field; the field always shows what the store kept (the setter caps it). */
export function AutoMarkReadRow() {
  const theme = useTheme();
  const seconds = useInboxStore((state) => state.autoMarkReadSeconds);
  // What is being typed; null shows the stored value.
  const [draft, setDraft] = useState<string | null>(null);
  const text = draft ?? String(seconds);
  const commit = () => {
    const typed = text.trim();
    const value = /^\d+$/.test(typed) ? Number(typed) : NaN;
    // Anything but a whole number above 0 puts the previous number back.
    if (Number.isInteger(value) && value > 0) useInboxStore.getState().setAutoMarkReadSeconds(value);
    setDraft(null);
  };
  const on = seconds > 0;
  return (
    <SettingsFieldRow label="Auto-mark messages as read" description={autoMarkReadDescription(seconds)}>
      {on ? (
        <input
          aria-label="Seconds before marking read"
          inputMode="numeric"
          maxLength={2}
          value={text}
          onChange={(event) => setDraft(event.target.value)}
          onBlur={commit}
          onKeyDown={(event) => {
            if (event.key === "Enter") commit();
          }}
          style={{
            width: 40,
            textAlign: "center",
            padding: theme.spacing[4],
            borderRadius: theme.radius.sm,
            border: `1px solid ${theme.colors.border}`,
            background: theme.colors.bg,
            color: theme.colors.text,
            fontSize: theme.typography.sizes.body,
          }}
        />
      ) : null}
      <LetterpressSwitch
        value={on}
        aria-label="Auto-mark messages as read"
        onValueChange={(value) => useInboxStore.getState().setAutoMarkReadSeconds(value ? 1 : 0)}
      />
    </SettingsFieldRow>
  );
}
