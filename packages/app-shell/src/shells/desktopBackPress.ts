export interface DesktopBackPressSurfaces {
  attachmentPreview: unknown;
  contextMenu: unknown;
  compose: unknown;
  showSettings: boolean;
  showAddAccount: boolean;
  listOnlyReaderOpen: boolean;
  searchActive: boolean;
  paletteOpen: boolean;
  inboxViewIsDefault: boolean;
  closeAttachmentPreview: () => void;
  closeContextMenu: () => void;
  minimizeCompose: () => Promise<unknown>;
  setShowSettings: (show: boolean) => void;
  setShowAddAccount: (show: boolean) => void;
  setListOnlyReaderOpen: (open: boolean) => void;
  clearSearch: () => void;
  closePalette: () => void;
  resetInboxView: () => void;
}

const isOpen = (surface: unknown): boolean => surface !== null && surface !== undefined;

/**
 * The mouse's Back button closes the topmost open surface first; true when it
 * closed one, false when the caller should walk the location history instead.
 */
export function handleDesktopBackPress(s: DesktopBackPressSurfaces): boolean {
  if (isOpen(s.attachmentPreview)) s.closeAttachmentPreview();
  else if (isOpen(s.contextMenu)) s.closeContextMenu();
  else if (s.paletteOpen) s.closePalette();
  // A draft is parked, never discarded.
  else if (isOpen(s.compose)) void s.minimizeCompose();
  else if (s.showSettings) s.setShowSettings(false);
  else if (s.showAddAccount) s.setShowAddAccount(false);
  else if (s.listOnlyReaderOpen) s.setListOnlyReaderOpen(false);
  else if (s.searchActive) s.clearSearch();
  else if (!s.inboxViewIsDefault) s.resetInboxView();
  else return false;
  return true;
}
