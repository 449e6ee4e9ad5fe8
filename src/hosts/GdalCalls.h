/*
 * Routes every GDAL C function the store uses through a function table. Each macro replaces a GDAL
 * name with the member of the same name in gdal_library::functions(), so a call such as
 * CPLErrorReset() becomes a call through that member's pointer, and every mention evaluates
 * functions() again. Because the names become macros, any GDAL header read afterwards would have
 * its own declarations rewritten into invalid code, hence the rule to include this header last. A
 * GDAL name not listed here still refers to the function as the headers declare it.
 */
#pragma once

// Include last, after every other header, in the files that call GDAL: the
// GDAL names below then go through the library loaded on first use.
#include "hosts/GdalLibrary.h"

// Error state: resetting it before a call lets the message or type read afterwards belong to that
// call; each table member must match the signature the GDAL headers declare, since calls pass the
// same arguments.
#define CPLErrorReset (::trekora::hosts::gdal_library::functions().CPLErrorReset)
#define CPLGetLastErrorMsg (::trekora::hosts::gdal_library::functions().CPLGetLastErrorMsg)
#define CPLGetLastErrorType (::trekora::hosts::gdal_library::functions().CPLGetLastErrorType)
#define CPLPopErrorHandler (::trekora::hosts::gdal_library::functions().CPLPopErrorHandler)
#define CPLPushErrorHandler (::trekora::hosts::gdal_library::functions().CPLPushErrorHandler)
// This name is used unparenthesised as a value, not called; the macro then yields the pointer held
// in the table, which CPLPushErrorHandler receives as the handler.
#define CPLQuietErrorHandler (::trekora::hosts::gdal_library::functions().CPLQuietErrorHandler)
// Dataset-level calls: driver registration, opening and closing, layer lookup by position or name,
// and SQL execution with release of its result sets.
#define GDALAllRegister (::trekora::hosts::gdal_library::functions().GDALAllRegister)
#define GDALClose (::trekora::hosts::gdal_library::functions().GDALClose)
// Dataset transactions, used when several fields are added in one go; the backslash only continues
// a long definition onto the next line and changes nothing in the expansion.
#define GDALDatasetCommitTransaction                                                               \
    (::trekora::hosts::gdal_library::functions().GDALDatasetCommitTransaction)
#define GDALDatasetExecuteSQL (::trekora::hosts::gdal_library::functions().GDALDatasetExecuteSQL)
#define GDALDatasetGetLayer (::trekora::hosts::gdal_library::functions().GDALDatasetGetLayer)
#define GDALDatasetGetLayerByName                                                                  \
    (::trekora::hosts::gdal_library::functions().GDALDatasetGetLayerByName)
#define GDALDatasetGetLayerCount                                                                   \
    (::trekora::hosts::gdal_library::functions().GDALDatasetGetLayerCount)
#define GDALDatasetReleaseResultSet                                                                \
    (::trekora::hosts::gdal_library::functions().GDALDatasetReleaseResultSet)
#define GDALDatasetRollbackTransaction                                                             \
    (::trekora::hosts::gdal_library::functions().GDALDatasetRollbackTransaction)
#define GDALDatasetStartTransaction                                                                \
    (::trekora::hosts::gdal_library::functions().GDALDatasetStartTransaction)
#define GDALOpenEx (::trekora::hosts::gdal_library::functions().GDALOpenEx)
// Coordinate transformations, built from a layer's system to the map's system and destroyed after
// use.
#define OCTDestroyCoordinateTransformation                                                         \
    (::trekora::hosts::gdal_library::functions().OCTDestroyCoordinateTransformation)
#define OCTNewCoordinateTransformation                                                             \
    (::trekora::hosts::gdal_library::functions().OCTNewCoordinateTransformation)
// Feature definition lookups: the field count, a field definition by index, and a field index by
// name.
#define OGR_FD_GetFieldCount (::trekora::hosts::gdal_library::functions().OGR_FD_GetFieldCount)
#define OGR_FD_GetFieldDefn (::trekora::hosts::gdal_library::functions().OGR_FD_GetFieldDefn)
#define OGR_FD_GetFieldIndex (::trekora::hosts::gdal_library::functions().OGR_FD_GetFieldIndex)
// Feature handling: creation and destruction, reading fields by type, writing strings and doubles,
// and reading or handing over a feature's geometry.
#define OGR_F_Create (::trekora::hosts::gdal_library::functions().OGR_F_Create)
#define OGR_F_Destroy (::trekora::hosts::gdal_library::functions().OGR_F_Destroy)
#define OGR_F_GetFieldAsDouble (::trekora::hosts::gdal_library::functions().OGR_F_GetFieldAsDouble)
#define OGR_F_GetFieldAsInteger                                                                    \
    (::trekora::hosts::gdal_library::functions().OGR_F_GetFieldAsInteger)
#define OGR_F_GetFieldAsInteger64                                                                  \
    (::trekora::hosts::gdal_library::functions().OGR_F_GetFieldAsInteger64)
#define OGR_F_GetFieldAsString (::trekora::hosts::gdal_library::functions().OGR_F_GetFieldAsString)
#define OGR_F_GetGeometryRef (::trekora::hosts::gdal_library::functions().OGR_F_GetGeometryRef)
#define OGR_F_IsFieldSetAndNotNull                                                                 \
    (::trekora::hosts::gdal_library::functions().OGR_F_IsFieldSetAndNotNull)
#define OGR_F_SetFieldDouble (::trekora::hosts::gdal_library::functions().OGR_F_SetFieldDouble)
#define OGR_F_SetFieldString (::trekora::hosts::gdal_library::functions().OGR_F_SetFieldString)
// SetGeometryDirectly hands the geometry's ownership to the feature as in the library itself; the
// macro changes only how the function is reached.
#define OGR_F_SetGeometryDirectly                                                                  \
    (::trekora::hosts::gdal_library::functions().OGR_F_SetGeometryDirectly)
// Field definitions: created, sized and destroyed when the store adds fields, and read when it
// describes a layer.
#define OGR_Fld_Create (::trekora::hosts::gdal_library::functions().OGR_Fld_Create)
#define OGR_Fld_Destroy (::trekora::hosts::gdal_library::functions().OGR_Fld_Destroy)
#define OGR_Fld_GetNameRef (::trekora::hosts::gdal_library::functions().OGR_Fld_GetNameRef)
#define OGR_Fld_GetPrecision (::trekora::hosts::gdal_library::functions().OGR_Fld_GetPrecision)
#define OGR_Fld_GetType (::trekora::hosts::gdal_library::functions().OGR_Fld_GetType)
#define OGR_Fld_GetWidth (::trekora::hosts::gdal_library::functions().OGR_Fld_GetWidth)
#define OGR_Fld_SetPrecision (::trekora::hosts::gdal_library::functions().OGR_Fld_SetPrecision)
#define OGR_Fld_SetWidth (::trekora::hosts::gdal_library::functions().OGR_Fld_SetWidth)
// Geometry construction and reading: building points, lines and rings, counting and reading parts
// and points, cloning, forcing to a layer type and transforming.
#define OGR_G_AddGeometryDirectly                                                                  \
    (::trekora::hosts::gdal_library::functions().OGR_G_AddGeometryDirectly)
#define OGR_G_AddPoint_2D (::trekora::hosts::gdal_library::functions().OGR_G_AddPoint_2D)
#define OGR_G_Clone (::trekora::hosts::gdal_library::functions().OGR_G_Clone)
#define OGR_G_CreateGeometry (::trekora::hosts::gdal_library::functions().OGR_G_CreateGeometry)
#define OGR_G_DestroyGeometry (::trekora::hosts::gdal_library::functions().OGR_G_DestroyGeometry)
#define OGR_G_ForceTo (::trekora::hosts::gdal_library::functions().OGR_G_ForceTo)
#define OGR_G_GetGeometryCount (::trekora::hosts::gdal_library::functions().OGR_G_GetGeometryCount)
#define OGR_G_GetGeometryRef (::trekora::hosts::gdal_library::functions().OGR_G_GetGeometryRef)
#define OGR_G_GetGeometryType (::trekora::hosts::gdal_library::functions().OGR_G_GetGeometryType)
#define OGR_G_GetPointCount (::trekora::hosts::gdal_library::functions().OGR_G_GetPointCount)
#define OGR_G_GetX (::trekora::hosts::gdal_library::functions().OGR_G_GetX)
#define OGR_G_GetY (::trekora::hosts::gdal_library::functions().OGR_G_GetY)
#define OGR_G_IsEmpty (::trekora::hosts::gdal_library::functions().OGR_G_IsEmpty)
#define OGR_G_SetPoint_2D (::trekora::hosts::gdal_library::functions().OGR_G_SetPoint_2D)
#define OGR_G_Transform (::trekora::hosts::gdal_library::functions().OGR_G_Transform)
// Layer calls: transactions, creating and rewriting features, adding fields, reading the schema,
// name, geometry column and spatial reference, and iterating over features.
#define OGR_L_CommitTransaction                                                                    \
    (::trekora::hosts::gdal_library::functions().OGR_L_CommitTransaction)
#define OGR_L_CreateFeature (::trekora::hosts::gdal_library::functions().OGR_L_CreateFeature)
#define OGR_L_CreateField (::trekora::hosts::gdal_library::functions().OGR_L_CreateField)
#define OGR_L_GetFeatureCount (::trekora::hosts::gdal_library::functions().OGR_L_GetFeatureCount)
#define OGR_L_GetGeomType (::trekora::hosts::gdal_library::functions().OGR_L_GetGeomType)
#define OGR_L_GetGeometryColumn                                                                    \
    (::trekora::hosts::gdal_library::functions().OGR_L_GetGeometryColumn)
#define OGR_L_GetLayerDefn (::trekora::hosts::gdal_library::functions().OGR_L_GetLayerDefn)
#define OGR_L_GetName (::trekora::hosts::gdal_library::functions().OGR_L_GetName)
#define OGR_L_GetNextFeature (::trekora::hosts::gdal_library::functions().OGR_L_GetNextFeature)
#define OGR_L_GetSpatialRef (::trekora::hosts::gdal_library::functions().OGR_L_GetSpatialRef)
#define OGR_L_ResetReading (::trekora::hosts::gdal_library::functions().OGR_L_ResetReading)
#define OGR_L_RollbackTransaction                                                                  \
    (::trekora::hosts::gdal_library::functions().OGR_L_RollbackTransaction)
#define OGR_L_SetFeature (::trekora::hosts::gdal_library::functions().OGR_L_SetFeature)
#define OGR_L_StartTransaction (::trekora::hosts::gdal_library::functions().OGR_L_StartTransaction)
// Spatial reference handling: identifying EPSG codes, cloning, exporting to text, reading units
// and ellipsoid figures, parsing user input and setting the axis order.
#define OSRAutoIdentifyEPSG (::trekora::hosts::gdal_library::functions().OSRAutoIdentifyEPSG)
#define OSRClone (::trekora::hosts::gdal_library::functions().OSRClone)
#define OSRExportToProj4 (::trekora::hosts::gdal_library::functions().OSRExportToProj4)
#define OSRExportToWkt (::trekora::hosts::gdal_library::functions().OSRExportToWkt)
#define OSRGetAuthorityCode (::trekora::hosts::gdal_library::functions().OSRGetAuthorityCode)
#define OSRGetAuthorityName (::trekora::hosts::gdal_library::functions().OSRGetAuthorityName)
#define OSRGetInvFlattening (::trekora::hosts::gdal_library::functions().OSRGetInvFlattening)
#define OSRGetLinearUnits (::trekora::hosts::gdal_library::functions().OSRGetLinearUnits)
#define OSRGetName (::trekora::hosts::gdal_library::functions().OSRGetName)
#define OSRGetSemiMajor (::trekora::hosts::gdal_library::functions().OSRGetSemiMajor)
#define OSRIsGeographic (::trekora::hosts::gdal_library::functions().OSRIsGeographic)
#define OSRIsProjected (::trekora::hosts::gdal_library::functions().OSRIsProjected)
#define OSRNewSpatialReference (::trekora::hosts::gdal_library::functions().OSRNewSpatialReference)
#define OSRRelease (::trekora::hosts::gdal_library::functions().OSRRelease)
#define OSRSetAxisMappingStrategy                                                                  \
    (::trekora::hosts::gdal_library::functions().OSRSetAxisMappingStrategy)
#define OSRSetFromUserInput (::trekora::hosts::gdal_library::functions().OSRSetFromUserInput)
// VSIFree also receives calls written as CPLFree, because the GDAL headers define CPLFree as
// VSIFree and the preprocessor expands that result again.
#define VSIFree (::trekora::hosts::gdal_library::functions().VSIFree)
// wkbFlatten() expands to this one.
#define OGR_GT_Flatten (::trekora::hosts::gdal_library::functions().OGR_GT_Flatten)
