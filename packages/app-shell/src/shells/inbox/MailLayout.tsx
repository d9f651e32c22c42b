import { useLayoutEffect, useRef, useState } from "react";

import { PaneDivider } from "@corvanta/ui/components";
import { useTheme } from "@corvanta/ui/theme";

import { useInboxStore } from "../../stores/inboxStore";
import { isSearchActive, useSearchStore } from "../../stores/searchStore";
import {
  bottomPaneHeight,
  bottomPaneMax,
  MESSAGE_LIST_MAX,
  MESSAGE_LIST_MIN,
  READING_PANE_MIN,
} from "../inboxLayout";
import { ShellSlot } from "../shellSlots";
import { composeOf } from "./shellStore";
import { leaveListOnlyReader } from "./useListOnlyReading";

/** The message list, or the search results while a search is active. */
function ListPane() {
  const searching = useSearchStore(isSearchActive);
  return <ShellSlot name={searching ? "searchResults" : "messageList"} />;
}

/**
 * The reading pane, or the composer while a draft is open. The composer stays
 * mounted (hidden) without a draft, keeping its editor loaded for the next one.
 */
function RightPane() {
  const composing = useInboxStore((state) => composeOf(state) !== null);
  return (
    <>
      {composing ? null : <ShellSlot name="readingPane" />}
      <ShellSlot name="composePane" />
    </>
  );
}

function ListOnlyBackBar() {
  const theme = useTheme();
  return (
    <div
      style={{
        padding: `${theme.spacing[8]}px ${theme.spacing[12]}px`,
        borderBottom: `1px solid ${theme.colors.borderSoft}`,
      }}
    >
      <button
        type="button"
        aria-label="Back to message list (Esc)"
        onClick={leaveListOnlyReader}
        style={{
          border: "none",
          background: "transparent",
          padding: 0,
          cursor: "pointer",
          color: theme.colors.accent,
          fontSize: 13,
          fontWeight: 600,
        }}
      >
        ‹ Back
      </button>
    </div>
  );
}

function BottomLayout() {
  const column = useRef<HTMLDivElement>(null);
  const [measured, setMeasured] = useState(0);
  const stored = useInboxStore((state) => state.readingPaneHeight);
  useLayoutEffect(() => {
    const element = column.current;
    if (!element || typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(() => setMeasured(element.clientHeight));
    observer.observe(element);
    return () => observer.disconnect();
  }, []);
  const height = bottomPaneHeight(stored, measured);
  return (
    <div ref={column} style={{ flex: 1, minWidth: 0, display: "flex", flexDirection: "column" }}>
      <div style={{ flex: 1, minHeight: 0, display: "flex" }}>
        <ListPane />
      </div>
      <PaneDivider
        orientation="horizontal"
        invert
        hitWidth={5}
        width={height}
        min={READING_PANE_MIN}
        max={bottomPaneMax(measured)}
        onChange={(size) => useInboxStore.getState().setReadingPaneHeight(size)}
        aria-label="Resize reading pane"
      />
      <div style={{ height, minHeight: 0, display: "flex" }}>
        <RightPane />
      </div>
    </div>
  );
}

/** The three mail panes by the stored reading-pane position. */
export function MailLayout({ listOnlyReading }: { listOnlyReading: boolean }) {
  const position = useInboxStore((state) => state.readingPanePosition);
  const listWidth = useInboxStore((state) => state.messageListWidth);
  if (position === "none") {
    return (
      <div style={{ flex: 1, minWidth: 0, display: "flex", flexDirection: "column" }}>
        {listOnlyReading ? <ListOnlyBackBar /> : null}
        <div style={{ flex: 1, minHeight: 0, display: "flex" }}>
          {listOnlyReading ? <RightPane /> : <ListPane />}
        </div>
      </div>
    );
  }
  if (position === "bottom") return <BottomLayout />;
  return (
    <div style={{ flex: 1, minWidth: 0, display: "flex", flexDirection: "row" }}>
      <div style={{ width: listWidth, flexShrink: 0, display: "flex" }}>
        <ListPane />
      </div>
      <PaneDivider
        width={listWidth}
        min={MESSAGE_LIST_MIN}
        max={MESSAGE_LIST_MAX}
        showLine={false}
        hitWidth={3}
        onChange={(size) => useInboxStore.getState().setMessageListWidth(size)}
        aria-label="Resize message list"
      />
      <div style={{ flex: 1, minWidth: 0, display: "flex" }}>
        <RightPane />
      </div>
    </div>
  );
}
