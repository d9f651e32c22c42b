import { Fragment, useSyncExternalStore } from "react";

import { useTheme } from "@corvanta/ui/theme";

import { isGuestSessionEmail, useAuthStore } from "../../stores/authStore";
import type { SettingsSection } from "../../stores/inbox/uiTypes";
import { profileInitials, profileLines } from "./profileInitials";
import { settingsSectionEntry, settingsSections, subscribeSettingsSections } from "./settingsSections";

export const useSettingsSections = () =>
  useSyncExternalStore(subscribeSettingsSections, settingsSections, settingsSections);

function ProfileBlock({
  current,
  onSelect,
}: {
  current: SettingsSection;
  onSelect: (id: SettingsSection) => void;
}) {
  const theme = useTheme();
  const user = useAuthStore((state) => (state.status === "signed-in" ? state.user : null));
  const signedIn = user && !isGuestSessionEmail(user.email) ? user : null;
  const { title, subtitle } = profileLines(signedIn);
  const name = signedIn ? [signedIn.firstName, signedIn.lastName].filter(Boolean).join(" ") : "";
  // The block opens the backend account's own section once one is installed.
  const pressable = settingsSectionEntry("corvanta-account") !== undefined;
  const selected = pressable && current === "corvanta-account";
  const content = (
    <>
      <span
        aria-hidden
        style={{
          width: 36,
          height: 36,
          flexShrink: 0,
          borderRadius: theme.radius.full,
          display: "inline-flex",
          alignItems: "center",
          justifyContent: "center",
          background: theme.colors.accent,
          color: theme.colors.onAccent,
          fontWeight: theme.typography.weights.semibold,
          fontSize: theme.typography.sizes.msgSubj,
        }}
      >
        {profileInitials(name, signedIn?.email)}
      </span>
      <span style={{ minWidth: 0, display: "flex", flexDirection: "column", textAlign: "left" }}>
        <span
          style={{
            fontWeight: theme.typography.weights.semibold,
            color: theme.colors.text,
            overflow: "hidden",
            textOverflow: "ellipsis",
            whiteSpace: "nowrap",
          }}
        >
          {title}
        </span>
        {subtitle ? (
          <span
            style={{
              fontSize: theme.typography.sizes.msgMeta,
              color: theme.colors.text3,
              overflow: "hidden",
              textOverflow: "ellipsis",
              whiteSpace: "nowrap",
            }}
          >
            {subtitle}
          </span>
        ) : null}
      </span>
    </>
  );
  const style = {
    display: "flex",
    alignItems: "center",
    gap: theme.spacing[10],
    width: "100%",
    padding: theme.spacing[10],
    marginBottom: theme.spacing[12],
    borderRadius: theme.radius.md,
    border: "none",
    background: selected ? theme.colors.selected : "transparent",
    fontSize: theme.typography.sizes.body,
    boxSizing: "border-box" as const,
  };
  return pressable ? (
    <button
      type="button"
      aria-label="Corvanta account settings"
      aria-current={selected ? "page" : undefined}
      onClick={() => onSelect("corvanta-account")}
      style={{ ...style, cursor: "pointer" }}
    >
      {content}
    </button>
  ) : (
    <div data-testid="settings-profile" style={style}>
      {content}
    </div>
  );
}

/** The profile block and the registered sections in their groups; the current one is highlighted. */
export function SettingsSidebar({
  current,
  onSelect,
}: {
  current: SettingsSection;
  onSelect: (id: SettingsSection) => void;
}) {
  const theme = useTheme();
  const sections = useSettingsSections();
  return (
    <nav
      aria-label="Settings sections"
      style={{
        width: 220,
        flexShrink: 0,
        padding: theme.spacing[12],
        boxSizing: "border-box",
        borderRight: `1px solid ${theme.colors.borderSoft}`,
        background: theme.colors.panel,
        overflowY: "auto",
      }}
    >
      <ProfileBlock current={current} onSelect={onSelect} />
      {sections
        .filter((entry) => entry.id !== "corvanta-account")
        .map((entry, index, shown) => {
          const selected = entry.id === current;
          const newGroup = index > 0 && shown[index - 1]?.group !== entry.group && entry.group > 0;
          return (
            <Fragment key={entry.id}>
              {newGroup ? (
                <hr
                  aria-hidden
                  style={{
                    border: "none",
                    borderTop: `1px solid ${theme.colors.borderSoft}`,
                    margin: `${theme.spacing[8]}px 0`,
                  }}
                />
              ) : null}
              <button
                type="button"
                aria-current={selected ? "page" : undefined}
                onClick={() => onSelect(entry.id)}
                style={{
                  display: "block",
                  width: "100%",
                  textAlign: "left",
                  padding: `${theme.spacing[6]}px ${theme.spacing[10]}px`,
                  marginBottom: 2,
                  border: "none",
                  borderRadius: theme.radius.md,
                  background: selected ? theme.colors.selected : "transparent",
                  color: selected ? theme.colors.text : theme.colors.text2,
                  fontWeight: selected ? theme.typography.weights.semibold : theme.typography.weights.regular,
                  fontSize: theme.typography.sizes.body,
                  cursor: "pointer",
                }}
              >
                {entry.label}
              </button>
            </Fragment>
          );
        })}
    </nav>
  );
}
