import { createElement, type ComponentType } from "react";

import type { EmailRow } from "@corvanta/core/models/emailRow";

import type { ThemedImage } from "../components";

type EmptyProps = Record<never, never>;

/** The props each later screen gets from the shells. */
export interface ShellSlotProps {
  vaultUnlockPrompt: { logoSymbol?: ThemedImage; logoWordmark?: ThemedImage };
  autoUpdate: EmptyProps;
  topBar: EmptyProps;
  /** Drawn over the top right corner of the panes row (the account avatar). */
  panesCorner: EmptyProps;
  banners: EmptyProps;
  quickFilterBar: EmptyProps;
  sidebar: { width: number; collapsed: boolean };
  messageList: EmptyProps;
  searchResults: EmptyProps;
  readingPane: EmptyProps;
  composePane: EmptyProps;
  /** The chips of minimised drafts, over the bottom right of the window. */
  composeDock: EmptyProps;
  focusAndReply: {
    onClose: () => void;
    /** Opens the full composer with the reply typed so far, and returns to the inbox. */
    onPromoteToFullCompose: (row: EmailRow, typedText: string) => void;
  };
  pinned: { onClose: () => void };
  calendar: EmptyProps;
  contacts: EmptyProps;
  outbox: EmptyProps;
  /** The Reply Later and Pinned piles over the bottom left of every view. */
  flaggedDock: { onOpenFocusAndReply: () => void; onOpenPinned: () => void };
  overlays: EmptyProps;
  /** Onboarding's provider picker and sign-in over the inbox, while `showAddAccount` is set. */
  addAccount: EmptyProps;
  /** The settings window and the account settings dialog. */
  settings: EmptyProps;
  /** The full-window preview of an attachment. */
  attachmentPreview: EmptyProps;
  commandPalette: { visible: boolean; onClose: () => void };
}

export type ShellSlotName = keyof ShellSlotProps;

const slots = new Map<ShellSlotName, ComponentType<never>>();

/**
 * Installs the component a later screen provides for one place of the shells.
 * Until one is installed, that place renders nothing.
 */
export function registerShellSlot<K extends ShellSlotName>(
  name: K,
  component: ComponentType<ShellSlotProps[K]>,
): void {
  slots.set(name, component as ComponentType<never>);
}

export const hasShellSlot = (name: ShellSlotName): boolean => slots.has(name);

type SlotElementProps<K extends ShellSlotName> = { name: K } & ShellSlotProps[K];

/** The component installed for `name` with its props, or nothing. */
export function ShellSlot<K extends ShellSlotName>({ name, ...props }: SlotElementProps<K>) {
  const component = slots.get(name) as ComponentType<ShellSlotProps[K]> | undefined;
  return component ? createElement(component, props as unknown as ShellSlotProps[K]) : null;
}

export type ShellHookSite = "desktop" | "inbox";

const hooks: Record<ShellHookSite, (() => void)[]> = { desktop: [], inbox: [] };

/**
 * Adds the subscriptions a shell mounts, in mounting order. Registered during
 * start-up, before the first render, so every render calls the same hooks.
 */
export function registerShellHooks(site: ShellHookSite, ...added: (() => void)[]): void {
  hooks[site].push(...added);
}

function HookRunner({ useSubscription }: { useSubscription: () => void }) {
  useSubscription();
  return null;
}

/** Mounts the subscriptions registered for a shell, in their order, each in its own node. */
export function ShellHooks({ site }: { site: ShellHookSite }) {
  return (
    <>
      {hooks[site].map((useSubscription, index) => (
        <HookRunner key={index} useSubscription={useSubscription} />
      ))}
    </>
  );
}

/** Forgets every registration; for tests. */
export function resetShellSlots(): void {
  slots.clear();
  hooks.desktop.length = 0;
  hooks.inbox.length = 0;
}
