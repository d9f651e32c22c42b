import { invoke } from "../shell/hostBridge";

/**
 * Native dialogs, shown over the calling window. Each settles when the user is
 * done; the host keeps serving other calls meanwhile.
 */

export interface DialogFilter {
  name: string;
  /** Without the dot; "*" for any. */
  extensions: string[];
}

interface FileDialogOptions {
  title?: string;
  /** A folder, or a file to propose; "~/" stands for the home folder. */
  defaultPath?: string;
  filters?: DialogFilter[];
}

export interface OpenDialogOptions extends FileDialogOptions {
  directory?: boolean;
  multiple?: boolean;
}

export type SaveDialogOptions = FileDialogOptions;

/**
 * Lets the user pick files (or folders); null when cancelled. The chosen paths
 * become readable for the rest of the run.
 */
export function open(options: OpenDialogOptions & { multiple: true }): Promise<string[] | null>;
export function open(options?: OpenDialogOptions & { multiple?: false }): Promise<string | null>;
export function open(options: OpenDialogOptions = {}): Promise<string | string[] | null> {
  return invoke<string | string[] | null>("plugin:dialog|open", { ...options });
}

/**
 * Lets the user choose where to save; null when cancelled. Only the chosen
 * path becomes writable, for the rest of the run.
 */
export function save(options: SaveDialogOptions = {}): Promise<string | null> {
  return invoke<string | null>("plugin:dialog|save", { ...options });
}

export type MessageKind = "info" | "warning" | "error";
export type MessageButtons = "Ok" | "OkCancel" | "YesNo" | "YesNoCancel";
export type MessageResult = "Ok" | "Cancel" | "Yes" | "No";

export interface MessageOptions {
  title?: string;
  kind?: MessageKind;
  buttons?: MessageButtons;
  okLabel?: string;
  cancelLabel?: string;
  yesLabel?: string;
  noLabel?: string;
}

/** Shows a message box; resolves with the button chosen (dismissing it cancels). */
export function message(text: string, options: MessageOptions = {}): Promise<MessageResult> {
  return invoke<MessageResult>("plugin:dialog|message", { message: text, ...options });
}

/** A Yes/No question; true for Yes. */
export async function ask(text: string, options: Omit<MessageOptions, "buttons"> = {}): Promise<boolean> {
  return (await message(text, { ...options, buttons: "YesNo" })) === "Yes";
}

/** An Ok/Cancel confirmation; true for Ok. */
export async function confirm(text: string, options: Omit<MessageOptions, "buttons"> = {}): Promise<boolean> {
  return (await message(text, { ...options, buttons: "OkCancel" })) === "Ok";
}
