#pragma once

// The kinds of item whose names the document keeps unique, each among its own kind: a node and a
// gateway may share a name, two groups may not.
enum NameKind : int { NodeNames = 0, GatewayNames = 1, GroupNames = 2 };
