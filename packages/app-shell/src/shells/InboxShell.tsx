import { startTransition, useEffect, useMemo, useState } from "react";

import { PaneDivider } from "@corvanta/ui/components";
import { useTheme } from "@corvanta/ui/theme";

import { useImapIdle } from "../hooks/useImapIdle";
import { InboxOverlays } from "../screens/Inbox/triage/InboxOverlays";
import { useInboxContextMenu } from "../screens/Inbox/triage/useInboxContextMenu";
import { useMailCommands } from "../screens/Inbox/triage/useMailCommands";
import { useQuickFilterStore } from "../screens/Inbox/QuickFilterBar/quickFilterStore";
import { useMouseNavHandler } from "../services/nativeInput";
import { useCommand } from "../shortcuts";
import { useInboxStore } from "../stores/inboxStore";
import { isSearchActive, useSearchStore } from "../stores/searchStore";
import { handleDesktopBackPress } from "./desktopBackPress";
import { COLLAPSED_SIDEBAR_WIDTH, SIDEBAR_MAX, SIDEBAR_MIN } from "./inboxLayout";
import { currentLocation, LocationHistory, type InboxView } from "./inbox/locationHistory";
import { MailLayout } from "./inbox/MailLayout";
import {
  clearAccountRemovalRequest,
  requestAccountRemoval,
  useAccountRemovalRequest,
} from "./inbox/accountRemovalRequest";
import { RemoveAccountDialog } from "./inbox/RemoveAccountDialog";
import { promoteFocusReply } from "./inbox/promoteFocusReply";
import { composeOf, minimizeCompose, removeAccount } from "./inbox/shellStore";
import { useHiddenViewGuard } from "./inbox/useHiddenViewGuard";
import { useListOnlyReading } from "./inbox/useListOnlyReading";
import { ShellHooks, ShellSlot } from "./shellSlots";

export const CALENDAR_VIEW = "__view__calendar";
export const CONTACTS_VIEW = "__view__contacts";
export const OUTBOX_VIEW = "__view__outbox";

/**
 * Records every change of the current location in the shell's history. A
 * component of its own: the location changes with every selection, and only
 * this needs to render again then, not the whole shell.
 */
function LocationRecorder({ history, inboxView }: { history: LocationHistory; inboxView: InboxView }) {
  const location = useInboxStore((state) => JSON.stringify(currentLocation(state, inboxView)));
  useEffect(() => history.observe(JSON.parse(location)), [history, location]);
  return null;
}

/** The main window once an account exists: its bars, panes and window-wide overlays. */
export function InboxShell() {
  const theme = useTheme();
  useImapIdle();

  const [inboxView, setInboxView] = useState<InboxView>("inbox");
  const [paletteOpen, setPaletteOpen] = useState(false);
  const pendingRemoval = useAccountRemovalRequest((state) => state.pending);
  const history = useMemo(() => new LocationHistory(useInboxStore, setInboxView), []);

  useCommand("app.commandPalette", () => setPaletteOpen(true));
  useCommand("app.quickFilterBar", () => useQuickFilterStore.getState().toggleVisible());
  useMailCommands({ inboxViewIsDefault: inboxView === "inbox" });
  useInboxContextMenu({ requestRemoval: requestAccountRemoval });
  useHiddenViewGuard();
  const listOnlyReading = useListOnlyReading();

  useMouseNavHandler((direction) => {
    const state = useInboxStore.getState();
    const here = currentLocation(state, inboxView);
    if (direction === "forward") {
      history.forward(here);
      return;
    }
    const closed = handleDesktopBackPress({
      attachmentPreview: state.attachmentPreview,
      contextMenu: state.contextMenu,
      compose: composeOf(state),
      showSettings: state.showSettings,
      showAddAccount: state.showAddAccount,
      listOnlyReaderOpen: state.readingPanePosition === "none" && listOnlyReading,
      searchActive: isSearchActive(useSearchStore.getState()),
      paletteOpen,
      inboxViewIsDefault: inboxView === "inbox",
      closeAttachmentPreview: state.closeAttachmentPreview,
      closeContextMenu: state.closeContextMenu,
      minimizeCompose: () => minimizeCompose(state),
      setShowSettings: state.setShowSettings,
      setShowAddAccount: state.setShowAddAccount,
      setListOnlyReaderOpen: state.setListOnlyReaderOpen,
      clearSearch: () => useSearchStore.getState().clearSearch(),
      closePalette: () => setPaletteOpen(false),
      resetInboxView: () => setInboxView("inbox"),
    });
    if (!closed) history.back(here);
  });

  const focus = useInboxStore((state) => state.focusedMailboxId);
  const sidebarCollapsed = useInboxStore((state) => state.sidebarCollapsed);
  const sidebarWidth = useInboxStore((state) => state.sidebarWidth);
  // A screen in the mail pane's place is rendered in slices between frames, so the press that opens
  // (or closes) it never holds one frame for the whole of its first render.
  const showView = (view: InboxView) => startTransition(() => setInboxView(view));
  const backToInbox = () => showView("inbox");

  const paneArea =
    inboxView === "focusAndReply" ? (
      <ShellSlot
        name="focusAndReply"
        onClose={backToInbox}
        onPromoteToFullCompose={(row, typedText) => void promoteFocusReply(row, typedText, backToInbox)}
      />
    ) : inboxView === "pinned" ? (
      <ShellSlot name="pinned" onClose={backToInbox} />
    ) : focus === CALENDAR_VIEW ? (
      <ShellSlot name="calendar" />
    ) : focus === CONTACTS_VIEW ? (
      <ShellSlot name="contacts" />
    ) : focus === OUTBOX_VIEW ? (
      <ShellSlot name="outbox" />
    ) : (
      <MailLayout listOnlyReading={listOnlyReading} />
    );

  return (
    <div
      data-testid="inbox-shell"
      style={{ flex: 1, minWidth: 0, display: "flex", flexDirection: "column", background: theme.colors.bg }}
    >
      <LocationRecorder history={history} inboxView={inboxView} />
      <ShellHooks site="inbox" />
      <ShellSlot name="topBar" />
      <ShellSlot name="banners" />
      <ShellSlot name="quickFilterBar" />
      <div style={{ flex: 1, minHeight: 0, display: "flex", flexDirection: "row", position: "relative" }}>
        <nav
          aria-label="Mailboxes"
          style={{
            width: sidebarCollapsed ? COLLAPSED_SIDEBAR_WIDTH : sidebarWidth,
            flexShrink: 0,
            display: "flex",
          }}
        >
          <ShellSlot name="sidebar" width={sidebarWidth} collapsed={sidebarCollapsed} />
        </nav>
        {sidebarCollapsed ? null : (
          <PaneDivider
            width={sidebarWidth}
            min={SIDEBAR_MIN}
            max={SIDEBAR_MAX}
            showLine={false}
            hitWidth={3}
            onChange={(size) => useInboxStore.getState().setSidebarWidth(size)}
            aria-label="Resize sidebar"
          />
        )}
        <main aria-label="Mail" style={{ flex: 1, minWidth: 0, display: "flex" }}>
          {paneArea}
        </main>
        <ShellSlot name="panesCorner" />
        {/* Over every view; clicks outside the dock's cards reach what lies below. */}
        <div style={{ position: "absolute", inset: 0, zIndex: 1, pointerEvents: "none" }}>
          <ShellSlot
            name="flaggedDock"
            onOpenFocusAndReply={() => showView("focusAndReply")}
            onOpenPinned={() => showView("pinned")}
          />
        </div>
      </div>
      <ShellSlot name="overlays" />
      <ShellSlot name="addAccount" />
      <ShellSlot name="settings" />
      <ShellSlot name="attachmentPreview" />
      <InboxOverlays />
      <ShellSlot name="composeDock" />
      <ShellSlot name="commandPalette" visible={paletteOpen} onClose={() => setPaletteOpen(false)} />
      <RemoveAccountDialog
        pending={pendingRemoval}
        onRemove={(id) => {
          clearAccountRemovalRequest();
          removeAccount(useInboxStore.getState(), id);
        }}
        onCancel={clearAccountRemovalRequest}
      />
    </div>
  );
}
