import { useState } from "react";

import { useTheme } from "@corvanta/ui/theme";

import { pickerTreeRows, type PickerFolder } from "../../../lib/folderPicker";
import { AnchoredPopover, type AnchorBox } from "./AnchoredPopover";

const WIDTH = 240;
const MAX_HEIGHT = 360;
const LIST_MAX_HEIGHT = 300;

interface FolderPickerProps {
  title: string;
  placeholder: string;
  allFolders: readonly PickerFolder[];
  candidates: readonly PickerFolder[];
  anchor: AnchorBox;
  /** The text with no rows: one for no candidates at all, one for a query that matches none. */
  emptyText: (hasCandidates: boolean) => string;
  renderRow: (folder: PickerFolder, depth: number, selectable: boolean) => React.ReactNode;
  onClose: () => void;
}

/** The move and labels popovers: a focused search field over an indented folder list. */
function FolderPicker(props: FolderPickerProps) {
  const theme = useTheme();
  const [query, setQuery] = useState("");
  const rows = pickerTreeRows(props.allFolders, props.candidates, query);
  return (
    <AnchoredPopover
      anchor={props.anchor}
      width={WIDTH}
      role="dialog"
      label={props.title}
      maxHeight={MAX_HEIGHT}
      onClose={props.onClose}
    >
      <input
        type="search"
        aria-label={props.placeholder}
        placeholder={props.placeholder}
        value={query}
        onChange={(event) => setQuery(event.target.value)}
        style={{
          padding: "6px 8px",
          marginBottom: 6,
          borderRadius: theme.radius.md,
          border: `1px solid ${theme.colors.border}`,
          background: theme.colors.panel,
          color: theme.colors.text,
          fontSize: theme.typography.sizes.body,
        }}
      />
      <div role="list" style={{ maxHeight: LIST_MAX_HEIGHT, overflowY: "auto" }}>
        {rows.length === 0 ? (
          <p style={{ margin: 6, color: theme.colors.text3, fontSize: theme.typography.sizes.msgMeta }}>
            {props.emptyText(props.candidates.length > 0)}
          </p>
        ) : (
          rows.map((row) => (
            <div key={row.mailbox.id} role="listitem">
              {props.renderRow(row.mailbox, row.depth, row.selectable)}
            </div>
          ))
        )}
      </div>
    </AnchoredPopover>
  );
}

function useRowStyle() {
  const theme = useTheme();
  return (depth: number, selectable: boolean): React.CSSProperties => ({
    display: "flex",
    alignItems: "center",
    gap: 8,
    width: "100%",
    padding: `5px 8px 5px ${8 + depth * 14}px`,
    border: "none",
    borderRadius: theme.radius.sm,
    background: "transparent",
    textAlign: "left",
    color: selectable ? theme.colors.text : theme.colors.textMuted,
    cursor: selectable ? "pointer" : "default",
    fontSize: theme.typography.sizes.body,
  });
}

export interface MoveToOverlayProps {
  folders: readonly PickerFolder[];
  allFolders: readonly PickerFolder[];
  anchor: AnchorBox;
  onSelect: (mailboxId: string) => void;
  onClose: () => void;
}

export function MoveToOverlay({ folders, allFolders, anchor, onSelect, onClose }: MoveToOverlayProps) {
  const rowStyle = useRowStyle();
  return (
    <FolderPicker
      title="Move to folder"
      placeholder="Move to folder…"
      allFolders={allFolders}
      candidates={folders}
      anchor={anchor}
      onClose={onClose}
      emptyText={(hasCandidates) =>
        hasCandidates
          ? "No folders match"
          : "No other folders on this account. Folders and labels you create in Gmail (or your provider) appear here."
      }
      renderRow={(folder, depth, selectable) => (
        <button
          type="button"
          disabled={!selectable}
          aria-label={folder.name}
          onClick={() => onSelect(folder.id)}
          style={rowStyle(depth, selectable)}
        >
          {folder.name}
        </button>
      )}
    />
  );
}

export interface LabelsOverlayProps {
  labels: readonly PickerFolder[];
  memberLabelIds: ReadonlySet<string>;
  anchor: AnchorBox;
  onToggle: (mailboxId: string, checked: boolean) => void;
  onClose: () => void;
}

export function LabelsOverlay({ labels, memberLabelIds, anchor, onToggle, onClose }: LabelsOverlayProps) {
  const rowStyle = useRowStyle();
  return (
    <FolderPicker
      title="Edit labels"
      placeholder="Filter labels…"
      allFolders={labels}
      candidates={labels}
      anchor={anchor}
      onClose={onClose}
      emptyText={(hasLabels) => (hasLabels ? "No labels match" : "No labels on this account")}
      renderRow={(label, depth) => {
        const checked = memberLabelIds.has(label.id);
        return (
          <button
            type="button"
            role="checkbox"
            aria-checked={checked}
            aria-label={label.name}
            onClick={() => onToggle(label.id, !checked)}
            style={rowStyle(depth, true)}
          >
            <span aria-hidden="true">{checked ? "☑" : "☐"}</span>
            {label.name}
          </button>
        );
      }}
    />
  );
}
