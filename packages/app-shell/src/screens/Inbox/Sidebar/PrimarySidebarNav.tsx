import { useTheme } from "@corvanta/ui/theme";

import { VIEW_IDS } from "../../../lib/unifiedViews";
import { hasShellSlot } from "../../../shells/shellSlots";
import { useInboxStore } from "../../../stores/inboxStore";
import { CONTACTS_VIEW } from "../../../lib/unifiedViews";
import { NAV_ICON_COLORS } from "./sidebarSelection";

type NavKey = keyof typeof NAV_ICON_COLORS;

const NAV_GLYPHS: Readonly<Record<NavKey, readonly string[]>> = {
  mail: ["M3 6h18v12H3z", "m3 7 9 6 9-6"],
  calendar: ["M4 5h16v15H4z", "M4 10h16", "M8 3v4", "M16 3v4"],
  contacts: ["M12 12a4 4 0 1 0 0-8 4 4 0 0 0 0 8", "M4 21a8 8 0 0 1 16 0"],
  settings: [
    "M12 15a3 3 0 1 0 0-6 3 3 0 0 0 0 6",
    "M19 12h2M3 12h2M12 3v2M12 19v2M17 7l1.5-1.5M5.5 18.5 7 17M17 17l1.5 1.5M5.5 5.5 7 7",
  ],
};

function NavIcon({ kind }: { kind: NavKey }) {
  return (
    <svg
      width={20}
      height={20}
      viewBox="0 0 24 24"
      fill="none"
      stroke={NAV_ICON_COLORS[kind]}
      strokeWidth={1.8}
      strokeLinecap="round"
      strokeLinejoin="round"
      aria-hidden
    >
      {NAV_GLYPHS[kind].map((d) => (
        <path key={d} d={d} />
      ))}
    </svg>
  );
}

export interface PrimarySidebarNavProps {
  focusedMailboxId: string | null;
  orientation?: "row" | "column";
  onSelectView(viewId: string): void;
}

/** Mail, the other screens once they are installed, and Settings. */
export function PrimarySidebarNav({
  focusedMailboxId,
  orientation = "row",
  onSelectView,
}: PrimarySidebarNavProps) {
  const theme = useTheme();
  const showCalendar = useInboxStore((state) => state.showCalendar);
  const showContacts = useInboxStore((state) => state.showContacts);
  const anyContacts = useInboxStore((state) => state.accounts.some((entry) => entry.capabilities.contacts));
  const settingsOpen = useInboxStore((state) => state.showSettings);
  const calendarFocused = focusedMailboxId === VIEW_IDS.calendar;
  const contactsFocused = focusedMailboxId === CONTACTS_VIEW;
  const items: { kind: NavKey; label: string; selected: boolean; onPress(): void }[] = [
    {
      kind: "mail",
      label: "Mail",
      selected: !settingsOpen && !calendarFocused && !contactsFocused,
      onPress: () => onSelectView(VIEW_IDS["all-inboxes"]),
    },
  ];
  if (showCalendar && hasShellSlot("calendar")) {
    items.push({
      kind: "calendar",
      label: "Calendar",
      selected: calendarFocused,
      onPress: () => onSelectView(VIEW_IDS.calendar),
    });
  }
  if (showContacts && anyContacts && hasShellSlot("contacts")) {
    items.push({
      kind: "contacts",
      label: "Contacts",
      selected: contactsFocused,
      onPress: () => onSelectView(CONTACTS_VIEW),
    });
  }
  if (hasShellSlot("settings")) {
    items.push({
      kind: "settings",
      label: "Settings",
      selected: settingsOpen,
      onPress: () => useInboxStore.getState().openSettings(),
    });
  }
  return (
    <div
      role="navigation"
      aria-label="Primary"
      style={{
        display: "flex",
        flexDirection: orientation === "row" ? "row" : "column",
        alignItems: "center",
        gap: theme.spacing[4],
        padding: theme.spacing[8],
      }}
    >
      {items.map((item) => (
        <button
          key={item.kind}
          type="button"
          aria-label={item.label}
          aria-current={item.selected ? "page" : undefined}
          title={item.label}
          onClick={item.onPress}
          style={{
            display: "inline-flex",
            alignItems: "center",
            gap: theme.spacing[6],
            padding: `${theme.spacing[6]}px ${theme.spacing[8]}px`,
            border: "none",
            borderRadius: theme.radius.md,
            background: item.selected ? theme.colors.selected : "transparent",
            color: theme.colors.text2,
            fontSize: theme.typography.sizes.body,
            fontWeight: item.selected ? theme.typography.weights.semibold : theme.typography.weights.regular,
            cursor: "pointer",
          }}
        >
          <NavIcon kind={item.kind} />
          {orientation === "row" ? <span>{item.label}</span> : null}
        </button>
      ))}
    </div>
  );
}
