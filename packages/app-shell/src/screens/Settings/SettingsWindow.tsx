import { useEffect, useRef } from "react";

import { useFocusTrap } from "@corvanta/ui/components";
import { cardShadow, useTheme } from "@corvanta/ui/theme";

import { scrimBlack } from "../../components/surfaces";
import { registerShortcut, pushScope } from "../../shortcuts/dispatcher";
import { useInboxStore } from "../../stores/inboxStore";
import { SettingsSidebar } from "./SettingsSidebar";
import { resolveSettingsSection, settingsSectionEntry } from "./settingsSections";

const close = () => useInboxStore.getState().setShowSettings(false);

/** While open: the "settings" and "modal" scopes, Escape in "settings" closes (a nested dialog's Escape wins). */
function useSettingsScopes(open: boolean): void {
  useEffect(() => {
    if (!open) return undefined;
    const releaseSettings = pushScope("settings");
    const releaseModal = pushScope("modal");
    const unregister = registerShortcut("escape", close, { scope: "settings", allowInInputs: true });
    return () => {
      unregister();
      releaseModal();
      releaseSettings();
    };
  }, [open]);
}

/** The settings card over the inbox: the sections' sidebar and the chosen section. */
export function SettingsWindow() {
  const theme = useTheme();
  const open = useInboxStore((state) => state.showSettings);
  const stored = useInboxStore((state) => state.settingsSection);
  const card = useRef<HTMLDivElement>(null);
  useSettingsScopes(open);
  useFocusTrap(card, open);
  if (!open) return null;
  const current = resolveSettingsSection(stored);
  const Section = settingsSectionEntry(current)?.component;
  return (
    <div
      style={{
        position: "fixed",
        inset: 0,
        zIndex: 900,
        display: "flex",
        alignItems: "center",
        justifyContent: "center",
        padding: 40,
      }}
    >
      <div
        data-testid="settings-scrim"
        aria-hidden
        onClick={close}
        style={{ position: "absolute", inset: 0, background: scrimBlack(0.28) }}
      />
      <div
        ref={card}
        role="dialog"
        aria-modal
        aria-label="Settings"
        tabIndex={-1}
        style={{
          position: "relative",
          display: "flex",
          width: "100%",
          height: "100%",
          maxWidth: 1080,
          maxHeight: 680,
          overflow: "hidden",
          background: theme.colors.bg,
          color: theme.colors.text,
          border: `1px solid ${theme.colors.border}`,
          borderRadius: theme.radius.lg,
          ...cardShadow("high"),
        }}
      >
        <SettingsSidebar
          current={current}
          onSelect={(id) => useInboxStore.getState().setSettingsSection(id)}
        />
        <div
          role="region"
          aria-label={settingsSectionEntry(current)?.label ?? "General"}
          style={{
            flex: 1,
            minWidth: 0,
            overflowY: "auto",
            padding: `${theme.spacing[28]}px ${theme.spacing[32]}px`,
          }}
        >
          {Section ? <Section /> : null}
        </div>
        <button
          type="button"
          aria-label="Close"
          title="Close"
          onClick={close}
          style={{
            position: "absolute",
            top: theme.spacing[10],
            right: theme.spacing[12],
            width: 28,
            height: 28,
            border: "none",
            borderRadius: theme.radius.full,
            background: "transparent",
            color: theme.colors.text3,
            fontSize: theme.typography.sizes.title,
            cursor: "pointer",
          }}
        >
          ×
        </button>
      </div>
    </div>
  );
}
