import { useTheme } from "@corvanta/ui/theme";

export interface DraggedFolder {
  id: string;
  name: string;
  parentId: string | null;
}

/** Whether dropping the dragged folder on the hovered row is refused. */
export function folderDropForbidden(folder: DraggedFolder, hoveredId: string | null): boolean {
  if (hoveredId === null) return false;
  if (hoveredId === folder.id) return true;
  // The top-level drop zone, for a folder already at the top level.
  return hoveredId.startsWith("__root__") && folder.parentId === null;
}

export interface FolderDragGhostProps {
  folder: DraggedFolder;
  x: number;
  y: number;
  forbidden: boolean;
}

/** The pill that follows the pointer while a folder is dragged. */
export function FolderDragGhost({ folder, x, y, forbidden }: FolderDragGhostProps) {
  const theme = useTheme();
  return (
    <div
      aria-hidden="true"
      style={{
        position: "fixed",
        left: x - 8,
        top: y - 28,
        zIndex: 2000,
        pointerEvents: "none",
        display: "flex",
        alignItems: "center",
        gap: theme.spacing[6],
        padding: `${theme.spacing[4]}px ${theme.spacing[8]}px`,
        borderRadius: 999,
        background: theme.colors.panel,
        border: `1.5px solid ${theme.colors.accent}`,
        opacity: 0.85,
      }}
    >
      <span style={{ fontSize: 13, color: theme.colors.accent }}>▭</span>
      <span style={{ fontSize: 12, fontWeight: theme.typography.weights.semibold, color: theme.colors.text }}>
        {folder.name}
      </span>
      {forbidden ? <span>🚫</span> : null}
    </div>
  );
}
